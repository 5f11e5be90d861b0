#include "app/ui/Dialogs.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tuji;
using tuji::test::WhenModal;

namespace {

struct Outcome {
    bool picked = false;
    bool emptiedAndLeftOpen = false;
};

// Presses `key` in the font list of the embedded font dialog. If the outer
// dialog is still open a moment later, the key only closed the embedded one
// (leaving an empty window): the test notes that and cancels.
Outcome PressInFontList(int key) {
    Outcome outcome;
    WhenModal([key, &outcome](QWidget* modal) {
        auto* fonts = modal->findChild<QFontDialog*>();
        ASSERT_NE(fonts, nullptr);
        auto* list = fonts->findChild<QListView*>();
        ASSERT_NE(list, nullptr);
        list->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        QPointer<QWidget> outer(modal);
        QTimer::singleShot(100, [outer, &outcome] {
            if (!outer || !outer->isVisible()) return;
            auto* inner = outer->findChild<QFontDialog*>();
            outcome.emptiedAndLeftOpen = inner && !inner->isVisible();
            static_cast<QDialog*>(outer.data())->reject();
        });
    });
    FontChoice choice;
    choice.font = QFont("DejaVu Sans", 12);
    outcome.picked = PickFont(nullptr, choice);
    return outcome;
}

TEST(PickFont, EnterInTheFontListAnswersTheWholeDialog) {
    const Outcome outcome = PressInFontList(Qt::Key_Return);
    EXPECT_FALSE(outcome.emptiedAndLeftOpen);
    EXPECT_TRUE(outcome.picked);
}

TEST(PickFont, EscapeCancelsTheWholeDialog) {
    const Outcome outcome = PressInFontList(Qt::Key_Escape);
    EXPECT_FALSE(outcome.emptiedAndLeftOpen);
    EXPECT_FALSE(outcome.picked);
}

} // namespace
