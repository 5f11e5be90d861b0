/*
 * Saves the state of a window's child controls into one settings section and restores that state
 * from it. ForEachControl walks every child widget and lets pending events run before each one. It
 * passes each widget whose object name maps to a control kind on to ControlSaver, which writes or
 * reads keys built from that name through a SettingsSectionView fixed at the start. Text moves
 * between widget form, with "\n" line ends, and program form, with CR LF. Each restore read takes
 * the control's present state as its default, so a missing key leaves the control as it was.
 */
#include "settings/ui/WindowControls.h"

#include "app/ui/ColourPicker.h"
#include "settings/ControlKinds.h"
#include "text/Encoding.h"
#include "text/TextOps.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>
#include <utility>

namespace tuji {

namespace {

// This dynamic property holds a control's tag text. A tag equal to SideFileTag() sends that
// control's value to a side file.
const char* const kTagProperty = "tag";

std::string TagOf(const QWidget* w) {
    return FromQString(w->property(kTagProperty).toString());
}
bool KeepsSideFile(const QWidget* w) {
    return TagOf(w) == SideFileTag();
}

// Widget text uses "\n" and stored text uses CR LF, so "a\nb" becomes "a\r\nb".
std::string ProgramLines(const QString& s) {
    return ReplaceText(FromQString(s), "\n", kCrLf);
}
QString WidgetLines(std::string_view text) {
    // CR LF is replaced before a lone CR; in the other order each CR LF would turn into two line
    // ends.
    return ToQString(ReplaceText(ReplaceText(text, kCrLf, "\n"), "\r", "\n"));
}

bool IsEditBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

std::vector<std::string> ItemsOf(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(ProgramLines(box->itemText(i)));
    return items;
}
std::vector<std::string> ItemsOf(const QListWidget* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(ProgramLines(list->item(i)->text()));
    return items;
}

void SetItems(QComboBox* box, const std::vector<std::string>& items) {
    // Items are compared in program form, so an unchanged list is not cleared and the box keeps
    // its current index.
    if (ItemsOf(box) == items) return;
    box->clear();
    for (const std::string& item : items)
        box->addItem(WidgetLines(item));
}

// A new item list replaces the old one only when it differs, so the items'
// other properties (icons, data) survive a restore of the same list.
void SetItems(QListWidget* list, const std::vector<std::string>& items, bool checkable) {
    if (ItemsOf(list) == items) return;
    list->clear();
    for (const std::string& item : items) {
        auto* row = new QListWidgetItem(WidgetLines(item), list);
        if (checkable) {
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            // New checkable rows start unchecked; Restore sets the real check states afterwards.
            row->setCheckState(Qt::Unchecked);
        }
    }
}

std::vector<int> SelectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}
std::vector<int> CheckedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked) rows.push_back(i);
    return rows;
}

std::string Key(const std::string& name, const char* suffixUtf8) {
    // Builds the key for a companion value: the control name followed by the suffix passed through
    // T.
    return name + T(suffixUtf8);
}

void SetChecked(QAbstractButton* button, bool checked) {
    // Nothing is set when the button already has the wanted state.
    if (button->isChecked() == checked) return;
    // An exclusive radio button refuses to be unchecked directly.
    bool exclusive = button->autoExclusive();
    if (!checked && exclusive) button->setAutoExclusive(false);
    button->setChecked(checked);
    // Exclusivity is given back once the button has been unchecked.
    if (!checked && exclusive) button->setAutoExclusive(true);
}

class ControlSaver {
public:
    ControlSaver(SettingsSectionView section, bool withItemLists, bool withEditTexts)
        : store_(std::move(section)), withItemLists_(withItemLists), withEditTexts_(withEditTexts) {
    }

    void Save(QWidget* w, ControlKind kind, const std::string& name) {
        switch (kind) {
        case ControlKind::Button:
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                // A button keeps only its tag, under its name plus a suffix, either in a side file
                // or as text, as its own tag decides.
                std::string key = Key(name, ".标记");
                if (KeepsSideFile(b))
                    store_.WriteSideFile(key, TagOf(b));
                else
                    store_.WriteText(key, TagOf(b));
            }
            break;
        case ControlKind::EditBox:
            if (IsEditBox(w)) {
                if (KeepsSideFile(w))
                    store_.WriteSideFile(name, EditBoxText(w));
                else
                    store_.WriteText(name, EditBoxText(w));
            }
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            if (auto* b = qobject_cast<QAbstractButton*>(w)) store_.WriteBool(name, b->isChecked());
            break;
        case ControlKind::ComboBox:
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                // The index is always kept; the item list and the edit text are kept only when the
                // caller asks for them.
                store_.WriteNumber(name, c->currentIndex());
                if (withItemLists_)
                    store_.WriteSideFile(Key(name, ".列表"), ItemListBytes(ItemsOf(c)));
                if (withEditTexts_)
                    store_.WriteText(Key(name, ".内容"), ProgramLines(c->currentText()));
            }
            break;
        case ControlKind::ListBox:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                // A list box keeps its items in a side file under its own name, and its selected
                // rows as joined indices under a suffixed key.
                store_.WriteSideFile(name, ItemListBytes(ItemsOf(l)));
                store_.WriteText(Key(name, ".选中"), JoinIndices(SelectedRows(l)));
            }
            break;
        case ControlKind::CheckedListBox:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                store_.WriteSideFile(name, ItemListBytes(ItemsOf(l)));
                // A checked list keeps its current row as a number and its checked rows as joined
                // indices, under two suffixed keys.
                store_.WriteNumber(Key(name, ".选中"), l->currentRow());
                store_.WriteText(Key(name, ".打勾"), JoinIndices(CheckedRows(l)));
            }
            break;
        case ControlKind::ColourPicker:
            if (auto* p = qobject_cast<ColourPicker*>(w)) store_.WriteNumber(name, p->colour());
            break;
        case ControlKind::None:
            break;
        }
    }

    void Restore(QWidget* w, ControlKind kind, const std::string& name) {
        switch (kind) {
        case ControlKind::Button:
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                std::string key = Key(name, ".标记");
                // The tag read here replaces the tag that chose between side file and text, so a
                // restored tag decides only from the next save or restore on.
                std::string tag = KeepsSideFile(b) ? store_.ReadSideFile(key, TagOf(b))
                                                   : store_.ReadText(key, TagOf(b));
                b->setProperty(kTagProperty, ToQString(tag));
            }
            break;
        case ControlKind::EditBox:
            if (IsEditBox(w)) {
                // A side file read as text ends at its first zero byte.
                std::string text =
                    KeepsSideFile(w)
                        ? std::string(TextBeforeZero(store_.ReadSideFile(name, EditBoxText(w))))
                        : store_.ReadText(name, EditBoxText(w));
                SetEditBoxText(w, text);
            }
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton:
            if (auto* b = qobject_cast<QAbstractButton*>(w))
                SetChecked(b, store_.ReadBool(name, b->isChecked()));
            break;
        case ControlKind::ComboBox:
            if (auto* c = qobject_cast<QComboBox*>(w)) {
                if (withItemLists_) {
                    std::string key = Key(name, ".列表");
                    // Items are restored first so that the index check below sees the restored
                    // count.
                    SetItems(
                        c, ItemListFromBytes(store_.ReadSideFile(key, ItemListBytes(ItemsOf(c)))));
                }
                long long index = store_.ReadNumber(name, c->currentIndex());
                // -1 (no current item) is accepted. A stored index outside the list, such as 7 in
                // a box of 5 items, is ignored.
                if (index >= -1 && index < c->count()) c->setCurrentIndex(int(index));
                // Edit text is set only on an editable box; a box that cannot be edited keeps what
                // its index shows.
                if (withEditTexts_ && c->isEditable())
                    c->setEditText(WidgetLines(
                        store_.ReadText(Key(name, ".内容"), ProgramLines(c->currentText()))));
            }
            break;
        case ControlKind::ListBox:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                SetItems(l, ItemListFromBytes(store_.ReadSideFile(name, ItemListBytes(ItemsOf(l)))),
                         false);
                std::vector<int> rows =
                    SplitIndices(store_.ReadText(Key(name, ".选中"), JoinIndices(SelectedRows(l))));
                // The old selection is cleared first. Stored rows outside the list are dropped, so
                // a shorter restored list loses only those rows.
                l->clearSelection();
                for (int row : rows)
                    if (row >= 0 && row < l->count()) l->item(row)->setSelected(true);
            }
            break;
        case ControlKind::CheckedListBox:
            if (auto* l = qobject_cast<QListWidget*>(w)) {
                SetItems(l, ItemListFromBytes(store_.ReadSideFile(name, ItemListBytes(ItemsOf(l)))),
                         true);
                long long current = store_.ReadNumber(Key(name, ".选中"), l->currentRow());
                // As for the combo box, -1 is accepted and an out-of-range row is ignored.
                if (current >= -1 && current < l->count()) l->setCurrentRow(int(current));
                std::vector<int> rows =
                    SplitIndices(store_.ReadText(Key(name, ".打勾"), JoinIndices(CheckedRows(l))));
                // Every row is set, so a row missing from the stored indices ends up unchecked
                // even if it was checked before.
                for (int i = 0; i < l->count(); ++i) {
                    bool checked = std::find(rows.begin(), rows.end(), i) != rows.end();
                    l->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
                }
            }
            break;
        case ControlKind::ColourPicker:
            if (auto* p = qobject_cast<ColourPicker*>(w))
                p->setColour(std::uint32_t(store_.ReadNumber(name, p->colour())));
            break;
        case ControlKind::None:
            break;
        }
    }

private:
    // Every key goes to the window's own section, whatever an event handler
    // selects between two controls.
    SettingsSectionView store_;
    bool withItemLists_;
    bool withEditTexts_;
};

template <class Visit>
void ForEachControl(QWidget* window, const std::vector<std::string>& excluded, Visit&& visit) {
    if (!window) return;
    // Events run between controls; a control closed meanwhile is passed over.
    std::vector<QPointer<QWidget>> controls;
    // findChildren also reaches nested children. The list is taken once, before any event runs.
    for (QWidget* w : window->findChildren<QWidget*>())
        controls.emplace_back(w);
    for (const QPointer<QWidget>& w : controls) {
        QCoreApplication::processEvents();
        // A QPointer turns null when its widget is destroyed, which is what this test relies on.
        if (!w) continue;
        std::string name = FromQString(w->objectName());
        // Controls with no object name, or named in `excluded`, are passed over, as is any control
        // whose name maps to ControlKind::None.
        if (name.empty() || std::find(excluded.begin(), excluded.end(), name) != excluded.end())
            continue;
        ControlKind kind = KindOfControlName(name);
        if (kind != ControlKind::None) visit(w.data(), kind, name);
    }
}

} // namespace

std::string EditBoxText(const QWidget* editBox) {
    if (auto* e = qobject_cast<const QLineEdit*>(editBox)) return ProgramLines(e->text());
    if (auto* e = qobject_cast<const QPlainTextEdit*>(editBox))
        return ProgramLines(e->toPlainText());
    if (auto* e = qobject_cast<const QTextEdit*>(editBox)) return ProgramLines(e->toPlainText());
    // A widget that is none of the three edit types gives an empty text.
    return {};
}

void SetEditBoxText(QWidget* editBox, std::string_view text) {
    // Any other widget type is left untouched.
    if (auto* e = qobject_cast<QLineEdit*>(editBox))
        e->setText(WidgetLines(text));
    else if (auto* e = qobject_cast<QPlainTextEdit*>(editBox))
        e->setPlainText(WidgetLines(text));
    else if (auto* e = qobject_cast<QTextEdit*>(editBox))
        e->setPlainText(WidgetLines(text));
}

void SaveWindowControls(SettingsStore& store, QWidget* window, std::string_view section,
                        const std::vector<std::string>& excluded, bool withItemLists,
                        bool withEditTexts) {
    // An empty section keeps the store's current one.
    if (!section.empty()) store.SelectSection(section);
    ControlSaver saver(store.In(store.Section()), withItemLists, withEditTexts);
    ForEachControl(window, excluded, [&](QWidget* w, ControlKind kind, const std::string& name) {
        saver.Save(w, kind, name);
    });
}

void RestoreWindowControls(SettingsStore& store, QWidget* window, std::string_view section,
                           const std::vector<std::string>& excluded, bool withItemLists,
                           bool withEditTexts) {
    if (!section.empty()) store.SelectSection(section);
    // Restore reads the same keys that Save writes, so the flags must match the ones used when
    // saving for the item list and edit text keys to be read back.
    ControlSaver saver(store.In(store.Section()), withItemLists, withEditTexts);
    ForEachControl(window, excluded, [&](QWidget* w, ControlKind kind, const std::string& name) {
        saver.Restore(w, kind, name);
    });
}

} // namespace tuji
