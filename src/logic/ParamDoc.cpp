/*
 * Holds the open parameter set and passes changes on to the observers and the frame. A user's edit
 * goes to the set first; only if the set takes it is the modified flag raised and a hint sent for
 * that parameter. Another set comes in through ReplaceSet, which swaps the whole state before it
 * tells anyone. AdoptSheet is a separate question to the observers, which ReplaceSet does not ask
 * itself.
 */
#include "ParamDoc.h"

#include <algorithm>

#include "MessageIds.h"
#include "ParamSet.h"
#include "Strings.h"

namespace korvane {

namespace {

// Field `index` of a "\n"-separated numbered text.
std::string ResourceField(const std::string& text, size_t index) {
  // Index 1 of "a\nb\nc" starts at 2 and ends before the break at 3, giving "b". For the last
  // field find returns npos, and substr stops at the end of the text.
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  return text.substr(start, text.find('\n', start) - start);
}

}  // namespace

CParamDoc::CParamDoc(const ParamDocServices& services)
    : services_(services), favourites_(services.settings), files_(*this, services), drive_(*this, services) {}

CParamPrinter& CParamDoc::Printer() {
  // Set, language and favourites are handed over on every call, since each may have changed since
  // the last one.
  printer_.SetSource(GetParamSet(), displayLanguage_);
  const CEdsFile* sheet = set_ ? set_->GetEdsFile() : nullptr;
  printer_.SetFavourites(sheet ? favourites_.Names(*sheet) : std::vector<std::string>());
  return printer_;
}

// Defined here because the header only declares CParamSet, and unique_ptr needs the complete type
// to delete it.
CParamDoc::~CParamDoc() = default;

void CParamDoc::AddObserver(IParamDocObserver* observer) {
  if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
    observers_.push_back(observer);
}

void CParamDoc::RemoveObserver(IParamDocObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::string CParamDoc::GetTitle() const {
  if (path_.empty()) return ResourceField(LoadString(STR_DOC_TEMPLATE), 1);
  const size_t slash = path_.find_last_of('/');
  return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void CParamDoc::Notify(int hint, const CParamInfo* info) {
  // Runs over a copy of the list, so an observer may add or remove observers from within its
  // callback.
  for (IParamDocObserver* o : std::vector<IParamDocObserver*>(observers_)) o->OnDocUpdate(hint, info);
}

void CParamDoc::CancelEdits() {
  for (IParamDocObserver* o : std::vector<IParamDocObserver*>(observers_)) o->CancelEdit();
}

bool CParamDoc::AdoptSheet(const CParamSet& set) {
  const CEdsFile* sheet = set.GetEdsFile();
  if (!sheet) return false;
  for (IParamDocObserver* o : std::vector<IParamDocObserver*>(observers_))
    if (!o->SetViewLanguage(*sheet)) return false;
  return true;
}

void CParamDoc::ReplaceSet(std::unique_ptr<CParamSet> set, std::unique_ptr<CConversionRecord> record,
                           const std::string& path, bool modified) {
  // Must come before the old set is destroyed by the move below, because the drive copy borrows
  // that set's data sheet.
  drive_.ForgetSet();
  set_ = std::move(set);
  conversion_ = std::move(record);
  path_ = path;
  modified_ = modified;
  // MakeTitle reads the set and the path, so both are in place by now.
  RefreshFrame();
  Notify(HINT_SET_REPLACED, nullptr);
}

ParamDocTitle CParamDoc::MakeTitle() const {
  ParamDocTitle title;
  title.documentTitle = GetTitle();
  if (set_) {
    // The sheet and file info are pointers obtained from the set, so the title is to be used only
    // while this set is open.
    title.sheet = set_->GetEdsFile();
    title.model = set_->GetModelInfo();
    title.fileInfo = &set_->GetFileInfo();
    title.limpMode = set_->IsLimpMode();
    if (title.limpMode) title.limpText = LoadString(STR_LIMP_MODE);
  }
  return title;
}

void CParamDoc::RefreshTitle() {
  if (services_.frame) services_.frame->UpdateTitle(MakeTitle());
}

void CParamDoc::RefreshFrame() {
  if (!services_.frame) return;
  services_.frame->SetReplaced();
  services_.frame->UpdateTitle(MakeTitle());
}

void CParamDoc::OnAllDefault() {
  if (!set_) return;
  // Deliberately leaves the modified flag alone.
  set_->SetAllDefaults();
  Notify(HINT_REDRAW_ALL, nullptr);
}

bool CParamDoc::ApplyUserValue(const std::string& name, double value) {
  if (!set_ || !set_->SetValueFromUser(name, value)) return false;
  modified_ = true;
  Notify(HINT_VALUE_CHANGED, set_->FindParamInfo(name));
  return true;
}

void CParamDoc::SetSelectedDefaults(const std::vector<std::string>& names) {
  if (!set_) return;
  // Only the names the set reports as changed raise the flag and reach the observers; an empty
  // result leaves the document as it was.
  const std::vector<std::string> changed = set_->SetDefaults(names);
  if (!changed.empty()) modified_ = true;
  for (const std::string& name : changed) Notify(HINT_VALUE_CHANGED, set_->FindParamInfo(name));
}

}  // namespace korvane
