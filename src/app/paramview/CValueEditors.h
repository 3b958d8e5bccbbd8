#pragma once
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QWidget>

#include "RangeEntry.h"

namespace korvane {

// A one-line edit that checks its text against a range and special-value names: blue while
// the text is valid, red while it is not. Enter and Escape end the entry.
class CRangeEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit CRangeEdit(QWidget* parent = nullptr);

  void SetMinMax(double minimum, double maximum);
  void SetRangeMode(int mode);
  void SetSignRule(int rule);
  void AddAcceptedName(const QString& name);
  // The unit that may follow the number ("7 s"); empty: nothing may.
  void SetUnit(const QString& unit);
  bool IsValidText(const QString& text) const;
  bool IsValid() const { return valid_; }
  double GetNumber() const;
  const RangeRule& Rule() const { return rule_; }

 signals:
  void editEnded(bool store, bool valid);
  void tabPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Recheck();

  RangeRule rule_;
  bool valid_ = false;
};

// The list of special values below or above the number edit.
class CSpecialValueList : public QListWidget {
  Q_OBJECT

 public:
  explicit CSpecialValueList(QWidget* parent = nullptr);

 signals:
  void picked();
  void escaped();
  void leftList();
  void typed(const QString& text);
  // The focus went to another widget (not to a menu popping up over the list).
  void focusLeft();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// The number editor laid over a Value cell: a range edit and, for parameters with special
// values, a button that opens their list.
class CNumberEntryCtrl : public QWidget {
  Q_OBJECT

 public:
  explicit CNumberEntryCtrl(QWidget* parent);

  void AddSpecialValue(double value, const QString& name);
  void Start(const QString& initial, const QString& minText, const QString& maxText, bool selectAll);
  // The Value cell in the parent's coordinates.
  void Place(const QRect& cell);
  void Finish(bool store);
  // The special value whose name the text is (ignoring case), else the number in the text.
  double GetValue() const;

  void OpenList();
  // `focusEdit`: the edit field takes the focus; not when the focus has gone elsewhere.
  void CloseList(bool focusEdit = true);
  bool IsListOpen() const { return listOpen_; }
  bool IsListAbove() const { return layout_.listAbove; }
  CRangeEdit* Edit() const { return edit_; }
  QToolButton* ListButton() const { return button_; }
  CSpecialValueList* List() const { return list_; }
  int LineHeight() const { return lineHeight_; }
  const QString& InitialText() const { return initial_; }

 signals:
  void editEnded(bool store, bool valid);
  void placeRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void Apply();
  void PickCurrent();

  QString initial_;
  int lineHeight_ = 16;
  int specialCount_ = 0;
  bool listOpen_ = false;
  QRect cell_;
  NumberEditorLayout layout_;
  CRangeEdit* edit_ = nullptr;
  QToolButton* button_ = nullptr;
  CSpecialValueList* list_ = nullptr;
};

// The drop-down list laid over an enumerated parameter's Value cell. Arrow keys move the
// selection; Enter or a click stores, Escape or the right button discards.
class CEnumChoiceBox : public QComboBox {
  Q_OBJECT

 public:
  explicit CEnumChoiceBox(QWidget* parent = nullptr);
  void Open();
  void Finish(bool store);

 signals:
  void editEnded(bool store);
  void placeRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool finished_ = false;
};

}  // namespace korvane
