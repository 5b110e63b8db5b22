#include "engine/platform/Menu_K.h"

#include "engine/core/CoreGlobals_K.h"

Menu_K::~Menu_K() {
  if (IsActive() && gCore->MainRdr) DeactivateMenu();
  items_.Flush();
}

void Menu_K::Init() {
  ManipulatorDraw_K::Init();
  SetGroup(ag_first_group);
}

void Menu_K::ActivateMenu(unsigned char viewport) {
  SetViewportIndex(viewport);
  Activate();
}

void Menu_K::DeactivateMenu() { Deactivate(); }

void Menu_K::InitMenu(long first) {
  const long count = items_.GetSize();
  if (visibleLines_ == 0) visibleLines_ = static_cast<int16_t>(count);
  firstShown_ = 0;
  shownLines_ = static_cast<uint16_t>(visibleLines_ < 0 ? 0 : visibleLines_);
  long pick = count;
  for (long i = first < 0 ? 0 : first; i < count; ++i) {
    const uint8_t f = items_[i]->flags;
    if ((f & MenuItem::kSelectable) && !(f & (MenuItem::kHidden | MenuItem::kGrey))) {
      pick = i;
      break;
    }
  }
  current_ = firstSelectable_ = static_cast<int16_t>(pick);
  UpdateDisplayInfo(true, false);
}

void Menu_K::UpdateDisplayInfo(bool a, bool b) {
  const long count = items_.GetSize();
  if ((type_ & kScrollMask) == kScrollAnim && count > 0) {
    if (visibleLines_ == 1) {
      shownLines_ = 1;
      firstShown_ = current_;
    } else {
      const long visible = visibleLines_ < 0 ? 0 : visibleLines_;
      long first = firstShown_, shown = shownLines_;
      // Each round can only grow the window by the hidden items it newly
      // takes in, so it settles within as many rounds as there are items.
      for (long round = 0; round < count; ++round) {
        long hidden = 0;
        for (long i = first; i < first + shown && i < count; ++i)
          if (i >= 0 && (items_[i]->flags & MenuItem::kHidden)) ++hidden;
        const long before = shown;
        shown = visible + hidden;
        if (shown > count) shown = count;
        const long cur = current_;
        if (cur >= first + shown) first = cur - shown + 1;
        if (cur < first) first = cur;
        if (first + shown >= count) first = count - shown;
        if (shown > 2) {
          if (cur == first && cur != 0)
            --first;
          else if (cur == first + shown - 1 && cur != count - 1)
            ++first;
        }
        if (first < 0) first = 0;
        if (shown == before) break;
      }
      firstShown_ = static_cast<int16_t>(first);
      shownLines_ = static_cast<uint16_t>(shown);
    }
  }
  UpdateItems(a, b);
}
