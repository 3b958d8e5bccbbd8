// The status window's layout: the gauges, the control panel and the trend below them with
// the bar that moves the border, and the etched frames drawn around them.
#include <QtWidgets/qdrawutil.h>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <functional>

#include "CDriveControlPanel.h"
#include "CSetpointGauge.h"
#include "CStatusFrame.h"
#include "CTrendView.h"
#include "CValueGauge.h"
#include "EdsFile.h"
#include "MessageIds.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "QtText.h"
#include "RunControl.h"
#include "StatusFrameParts.h"
#include "Strings.h"
#include "TrendStore.h"

namespace korvane {

namespace {

// The bar between the gauges and the trend that moves the border.
constexpr int kHandleHeight = 6;
// Floor for the trend's height, applied when the bar is dragged and again in GaugeAreaHeight,
// where the gauges' minimum takes precedence.
constexpr int kMinTrendHeight = 120;
constexpr int kMinGaugeHeight = 200;

QRect ToQRect(const LayoutRect& r) { return QRect(r.x, r.y, r.w, r.h); }

// Drags the border between the gauges and the trend.
class CTrendSplitHandle : public QWidget {
 public:
  // The callback receives the pointer's y in the parent's coordinates.
  CTrendSplitHandle(QWidget* parent, std::function<void(int)> moved) : QWidget(parent), moved_(std::move(moved)) {
    setCursor(Qt::SplitVCursor);
    setObjectName(QStringLiteral("trendSplitHandle"));
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    // The handle itself moves during the drag, so a position relative to it would shift under the
    // pointer; the parent's coordinates stay fixed.
    if (event->buttons() & Qt::LeftButton) moved_(mapToParent(event->position().toPoint()).y());
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    qDrawShadeLine(&p, 0, height() / 2, width(), height() / 2, palette(), true, 1, 0);
  }

 private:
  std::function<void(int)> moved_;
};

}  // namespace

// Replaces the gauges with ones for the current sheet; set_, model_ and panel_ must exist. The
// gauge members are QPointers, so deleting a gauge nulls its member, and a role the new sheet
// lacks simply leaves it null.
void CStatusFrame::BuildWidgets() {
  delete speed_;
  delete torque_;
  for (auto& b : bars_) delete b;
  // With the names forgotten, Route treats the first answer for each one as changed, so the new
  // gauges take the drive's values, the keyboard setpoint included.
  seen_.clear();
  // Pairs with the keyboard value of 0 given to new setpoint gauges: CheckSetpoints writes to the
  // drive when a gauge differs from this record.
  keyboardSent_ = {0.0, 0.0};
  panel_->SetModeButtons(HasModeCommands(*set_));
  panel_->show();
  const CEdsFile& sheet = *set_->GetEdsFile();
  const StatusView& view = model_->View();

  auto plain = [this](const std::string& name, const GaugeState& s) {
    auto* g = new CValueGauge(this);
    g->SetLabel(ToQString(LongNameOf(*set_, name, language_)));
    g->SetLimitType(kGaugeUpperAndLower);
    g->SetNumberFormat(set_->FindParamInfo(name)->GetDisplayFormat());
    g->SetUnit(ToQString(UnitText(*set_, name, language_)));
    g->SetMinimum(s.min);
    g->SetMaximum(s.max);
    return g;
  };
  // Gives null without a motor role, a setpoint gauge when the sheet also has the keyboard role,
  // and a plain gauge otherwise. The id is the child number kept in focusedChild_ and passed to
  // MoveFocus.
  auto gauge = [&](int motorRole, int keyboardRole, const GaugeState& s, int id) -> CValueGauge* {
    const std::string motor = Role(motorRole);
    if (motor.empty()) return nullptr;
    CValueGauge* g;
    if (!Role(keyboardRole).empty()) {
      auto* sp = new CSetpointGauge(this);
      sp->SetLabel(ToQString(LoadString(STR_MOTOR)));
      sp->SetSecondLabel(ToQString(LoadString(STR_KEYBOARD)));
      sp->SetLimitType(sheet.GetLimitType() == UPPER_ONLY ? kGaugeUpperOnly : kGaugeUpperAndLower);
      sp->SetNumberFormat(set_->FindParamInfo(motor)->GetDisplayFormat());
      sp->SetUnit(ToQString(UnitText(*set_, motor, language_)));
      sp->SetMinimum(s.min);
      sp->SetMaximum(s.max);
      if (!Role(SYS_DIRECTION_LIMIT).empty()) sp->SetDirection(std::max(view.directionLimit, 0));
      sp->SetKeyboardValue(0);
      connect(sp, &CSetpointGauge::focused, this, [this, id] { focusedChild_ = id; });
      g = sp;
    } else {
      g = plain(motor, s);
    }
    connect(g, &CValueGauge::focused, this, [this, id] { focusedChild_ = id; });
    connect(g, &CValueGauge::focusMoveRequested, this, [this, id](bool back) { MoveFocus(id, back); });
    g->setObjectName(id == 0 ? QStringLiteral("speedGauge") : QStringLiteral("torqueGauge"));
    g->show();
    return g;
  };
  speed_ = gauge(SYS_MOTOR_SPEED, SYS_KEYBOARD_SPEED, view.speed, 0);
  torque_ = gauge(SYS_MOTOR_TORQUE, SYS_KEYBOARD_TORQUE, view.torque, 1);
  for (size_t i = 0; i < bars_.size(); ++i) {
    const std::string name = Role(kStatusBarRoles[i]);
    // The slot stays null rather than closing up, so bars_[i] keeps matching view.bars[i] in
    // Route.
    if (name.empty()) continue;
    bars_[i] = plain(name, view.bars[i]);
    bars_[i]->setObjectName(QStringLiteral("barGauge%1").arg(i));
    bars_[i]->setFocusPolicy(Qt::NoFocus);
    bars_[i]->show();
  }
  BuildTrend();
  LayOut();
  // Focus is restored only if it is already inside this window, so a rebuild does not take it from
  // another one.
  if (isVisible() && (hasFocus() || isAncestorOf(QApplication::focusWidget()))) FocusChild(focusedChild_, false);
  update();
}

// Describes the gauges and panel that exist to LayOutStatusWindow and applies the rectangles it
// returns. It must run again whenever a gauge, the window size or the trend's share changes.
void CStatusFrame::LayOut() {
  StatusLayoutInput in;
  in.width = width();
  in.height = GaugeAreaHeight();
  in.lineHeight = fontMetrics().height();
  in.speed = speed_ != nullptr;
  in.speedSetpoint = speed_ && speed_->IsSetpointGauge();
  in.torque = torque_ != nullptr;
  in.torqueSetpoint = torque_ && torque_->IsSetpointGauge();
  for (const auto& b : bars_) in.bars += b ? 1 : 0;
  for (CValueGauge* g : {speed_.data(), torque_.data()})
    if (g) in.maxPreferredWidth = std::max(in.maxPreferredWidth, g->sizeHint().width());
  for (const auto& b : bars_)
    if (b) in.maxPreferredWidth = std::max(in.maxPreferredWidth, b->sizeHint().width());
  // Unlike isVisible, isVisibleTo also holds while the window itself is still hidden, so a layout
  // made before it is shown includes the panel.
  in.panel = panel_ && panel_->isVisibleTo(this);
  in.panelPreferredHeight = panel_ ? panel_->sizeHint().height() : 0;
  const StatusLayout out = LayOutStatusWindow(in);
  if (speed_) speed_->setGeometry(ToQRect(out.speed));
  if (torque_) torque_->setGeometry(ToQRect(out.torque));
  // The returned bar rectangles are packed: if only slots 0 and 2 have gauges, slot 2 takes
  // out.bars[1].
  size_t k = 0;
  for (const auto& b : bars_)
    if (b) b->setGeometry(ToQRect(out.bars[k++]));
  if (in.panel) panel_->setGeometry(ToQRect(out.panel));
  if (trendVisible_ && trend_) {
    splitHandle_->setGeometry(0, in.height, width(), kHandleHeight);
    trend_->setGeometry(0, in.height + kHandleHeight, width(), height() - in.height - kHandleHeight);
  }
}

// Height left for the gauges, which is also the handle's top. A window 600 high with no dragged
// height gives the trend 240, the handle 6 and the gauges 354.
int CStatusFrame::GaugeAreaHeight() const {
  if (!trendVisible_) return height();
  const int trend = trendHeight_ > 0 ? trendHeight_ : height() * 2 / 5;
  const int wanted = height() - kHandleHeight - std::max(trend, kMinTrendHeight);
  // The gauges' minimum wins over the trend's: at height 300 the trend's floor would leave 174, so
  // the gauges get 200 and the trend 94.
  return std::max(std::min(wanted, height()), std::min(kMinGaugeHeight, height()));
}

void CStatusFrame::SetTrendVisible(bool visible) {
  if (visible == trendVisible_) return;
  trendVisible_ = visible;
  if (visible && !trend_) {
    // The view is built on a reference to the store, so the store has to exist first. Hiding the
    // trend keeps both, and the record survives.
    if (!trendStore_) trendStore_ = std::make_unique<CTrendStore>();
    splitHandle_ = new CTrendSplitHandle(this, [this](int y) {
      // The pointer is taken as the handle's middle: y 400 in a window 600 high gives a trend of
      // 197 and a handle from 397 to 403. The result is in pixels, so a later resize goes to the
      // gauges first.
      trendHeight_ = std::max(kMinTrendHeight, height() - y - kHandleHeight / 2);
      LayOut();
      update();
    });
    trend_ = new CTrendView(*trendStore_, this);
    trend_->SetExporter([this](const QString& path) { return ExportTrend(path); });
    UpdateTrendLines();
  }
  if (trend_) {
    trend_->setVisible(visible);
    splitHandle_->setVisible(visible);
  }
  LayOut();
  if (visible && trend_) trend_->Refresh();
  update();
}

void CStatusFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

// The frames are painted on the window around its children's geometry, so code that moves the
// children also has to call update().
void CStatusFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(Qt::black);
  if (!set_) {
    // No drive yet: say so and how to get one, rather than an empty page.
    p.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, NoDriveText());
    return;
  }
  const int h = fontMetrics().height();
  auto etched = [&](QRect r, const QString& label) {
    if (r.isEmpty()) return;
    // Raises the top edge to make room for the label, which is centred on that edge and blanks the
    // line behind it.
    r.adjust(-2, -h / 2 - 1, 1, 1);
    qDrawShadeRect(&p, r, palette(), true, 1, 0);
    if (label.isEmpty()) return;
    const QRect text(r.left() + 6, r.top() - h / 2, fontMetrics().horizontalAdvance(label) + 4, h);
    p.fillRect(text, palette().color(QPalette::Window));
    p.drawText(text, Qt::AlignCenter, label);
  };
  if (speed_) etched(speed_->geometry(), ToQString(LoadString(STR_SPEED)));
  if (torque_) etched(torque_->geometry(), ToQString(LoadString(STR_TORQUE)));
  // Starts empty and grows around each bar gauge; with no bars it stays empty and etched draws
  // nothing.
  QRect bars;
  for (const auto& b : bars_)
    if (b) bars = bars.united(b->geometry());
  etched(bars, QString());
  // Lowering the top by half a line offsets the label room etched adds, leaving this unlabelled
  // frame one pixel above the panel.
  if (panel_ && panel_->isVisible()) etched(panel_->geometry().adjusted(0, h / 2, 0, 0), QString());
}

}  // namespace korvane
