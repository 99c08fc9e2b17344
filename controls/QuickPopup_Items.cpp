// The menu item of the library's menus, what its ImageIndex shows, and the
// builders that fill menus.
#include <algorithm>
#include <cwctype>

#include "QuickPopup.h"

bool TQuickMenuItem::IsAvailable() const {
    return TMenuItem::IsAvailable() || (Flags & qmfClickIfInvisible);
}

void TQuickMenuItem::Click() {
    if (RadioItem() && Checked()) return;
    TMenuItem::Click();
}

bool TQuickMenuItem::IsLine() const {
    return !(Flags & qmfNormalCaption) && TMenuItem::IsLine();
}

TQuickMenuItemFlags QuickMenuItemFlags(const TMenuItem* Item) {
    const auto* q = dynamic_cast<const TQuickMenuItem*>(Item);
    return q ? q->Flags : 0;
}

// ---------------------------------------------------------------------------
Int32 ItemGlyphChar(Int32 ImageIndex) {
    const Int32 high = static_cast<Int16>(static_cast<Cardinal>(ImageIndex) >> 16);
    // Character 0 is no glyph: every plain index 0..65535 has a high half of 0.
    return high == -1 || high == 0 ? NoItemGlyph : high & 0xFFFF;
}

Int32 ItemGutterMark(const TMenuItem* Item) {
    if (!Item) return -1;
    if (QuickMenuItemFlags(Item) & qmfDraggable) return MarkDragHandle;
    const Cardinal low = static_cast<Cardinal>(Item->ImageIndex) & 0xFFFF;
    // Characters 0 and 0xFFFF draw nothing: they leave the gutter to the marks.
    if (Item->ImageIndex >= 0 && low != 0 && low != 0xFFFF) return MarkGutterChar;
    if (Item->Checked() || Item->AutoCheck) return Item->RadioItem() ? MarkRadio : MarkCheck;
    if (Item->ImageIndex < 0 && low != 0xFFFF) return static_cast<Int32>(std::min<Cardinal>(low, 12));
    return -1;
}

// ---------------------------------------------------------------------------
TMenuItem* AddQuickMenuItem(TMenuItem* Parent, Int32 Index, const String& Caption, TNotifyEvent OnClick) {
    if (!Parent) return nullptr;
    auto* item = New<TQuickMenuItem>(Parent);
    item->Caption = Caption;
    item->OnClick = OnClick;
    Parent->Insert(Index < 0 || Index > Parent->Count() ? Parent->Count() : Index, item);
    return item;
}

namespace {
String UpperText(String S) {
    for (wchar_t& c : S)
        c = static_cast<wchar_t>(std::towupper(c));
    return S;
}

// The target of a folder path, found or made below Parent from index K on;
// sets I to where the next item goes.
TMenuItem* FindPathTarget(TMenuItem* P, Int32 K, String R, Int32 PathMode, Int32& I) {
    const String& d = QuickMenuPathDelimiter;
    bool tree = PathMode == 0;
    // The first level is searched whole, so that a later list finds the
    // folders and sections an earlier one made; deeper levels from K on.
    Int32 level = 0;
    for (bool first = true;; first = false) {
        // Deeper folder names are dropped: past this, submenus could not be
        // opened anyway, and freeing the tree would run out of stack.
        const size_t at = d.empty() || level++ >= QuickMenuMaxPathDepth ? String::npos : R.find(d);
        if (at == String::npos || at == 0) {
            if (tree) {
                I = P->Count();
            } else { // at the end of the section: before the next line
                I = std::clamp(K, 0, P->Count());
                while (I < P->Count() && !P->Items(I)->IsLine())
                    ++I;
            }
            return P;
        }
        String f = R.substr(0, at);
        if (!tree) f = L"-" + f;
        R.erase(0, at + d.size());
        TMenuItem* found = nullptr;
        Int32 index = -1;
        for (Int32 k = first ? 0 : std::max(K, 0); k < P->Count() && !found; ++k) {
            TMenuItem* it = P->Items(k);
            if (it->Caption == f && (tree ? it->Count() > 0 : it->IsLine())) {
                found = it;
                index = k;
            }
        }
        if (!found) {
            auto* made = New<TQuickMenuItem>(nullptr);
            made->Caption = f;
            if (tree) {
                made->Flags = qmfNormalCaption;
                index = std::clamp(K, 0, P->Count());
                while (index < P->Count() && P->Items(index)->Count() > 0) // folders stay ahead
                    ++index;
            } else {
                index = P->Count();
            }
            P->Insert(index, made);
            found = made;
        }
        const bool descend = tree;
        if (PathMode == 1) tree = !tree;
        if (descend) {
            P = found;
            K = 0;
        } else {
            K = index + 1;
        }
    }
}
} // namespace

void FillMenuFromStrings(TMenuItem* Parent, TStringList* List, Int32 PathMode, Int32 TagBase,
                         TNotifyEvent OnClick, TMenuItemCallback OnItem, Int32 Options) {
    if (!Parent || !List) return;
    const String& d = QuickMenuPathDelimiter;
    const Int32 n = Parent->Count();
    Int32 I = n;
    TMenuItem* target = Parent;
    String lastPath;
    for (Int32 j = 0; j < List->Count(); ++j) {
        String s = List->Strings(j);
        String path;
        if (!d.empty())
            for (size_t at; (at = s.find(d)) != String::npos;) {
                path += s.substr(0, at + d.size());
                s.erase(0, at + d.size());
            }
        auto* item = New<TQuickMenuItem>(nullptr);
        try {
            item->Caption = s;
            item->Default = UpperText(s) == L"DEFAULT";
            if (!item->IsLine()) item->Flags |= qmfNormalCaption;
            item->Tag = TagBase + ((Options & 1) ? reinterpret_cast<NativeInt>(List->Objects(j)) : j);
            item->OnClick = OnClick;
            OnItem(item);
            if (path != lastPath) {
                target = FindPathTarget(Parent, n, path, PathMode, I);
                lastPath = path;
            }
            target->Insert(std::min(I, target->Count()), item);
        } catch (...) {
            if (!item->Parent()) item->Free();
            throw;
        }
        ++I;
    }
}
