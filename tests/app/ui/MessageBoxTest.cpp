/*
 * Drives ShowMessage and ShowPlainMessage through WhenModal, which hands the test each box once it
 * is shown. Drive must be called before the ShowMessage it watches: it copies what the box shows
 * into a SeenBox and clicks the requested button, which lets the ShowMessage call return. The last
 * test swaps the box for a ScopedMessageResponder and checks the style and title it receives.
 */
#include "app/ui/MessageBox.h"

#include "support/ModalDriver.h"
#include "text/Encoding.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tuji;
using tuji::test::WhenModal;

namespace {

// What the shown box looked like, and which of its buttons the test pressed.
struct SeenBox {
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    QList<QMessageBox::StandardButton> buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool onTop = false;
    Qt::WindowModality modality = Qt::NonModal;
};

// Arms the next modal to be read into `seen` and answered with `press`, which must be one of the
// box's buttons.
SeenBox Drive(QMessageBox::StandardButton press, SeenBox* seen) {
    WhenModal([press, seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        seen->seen = true;
        seen->icon = box->icon();
        seen->title = box->windowTitle();
        seen->text = box->text();
        for (QAbstractButton* b : box->buttons())
            seen->buttons << box->standardButton(b);
        seen->defaultButton = box->standardButton(box->defaultButton());
        seen->onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen->modality = box->windowModality();
        // The click ends the box's modal loop, so the ShowMessage under test returns this button.
        box->button(press)->click();
    });
    return {};
}

} // namespace

TEST(ShowMessage, DefaultIsInformationOkAndTheProgramTitle) {
    SeenBox seen;
    Drive(QMessageBox::Ok, &seen);
    EXPECT_EQ(ShowMessage(T("保存完毕！")), MessageButton::Ok);
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.title, QString::fromUtf8("岚舟："));
    EXPECT_EQ(seen.text, QString::fromUtf8("保存完毕！"));
    EXPECT_EQ(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    EXPECT_TRUE(seen.onTop); // system-modal
    EXPECT_EQ(seen.modality, Qt::ApplicationModal);
}

TEST(ShowMessage, AskedIconReplacesTheInformationIcon) {
    // Style values 16, 32, 48 and 64 each pick one icon, and a third argument replaces the
    // program's title.
    const struct {
        int style;
        QMessageBox::Icon icon;
    } cases[] = {{16, QMessageBox::Critical},
                 {32, QMessageBox::Question},
                 {48, QMessageBox::Warning},
                 {64, QMessageBox::Information}};
    for (const auto& c : cases) {
        SeenBox seen;
        Drive(QMessageBox::Ok, &seen);
        ShowMessage(T("x"), c.style, T("自定"));
        EXPECT_EQ(seen.icon, c.icon) << c.style;
        EXPECT_EQ(seen.title, QString::fromUtf8("自定"));
    }
}

TEST(ShowMessage, YesNoReturnsTheButtonPressed) {
    SeenBox seen;
    Drive(QMessageBox::No, &seen);
    EXPECT_EQ(ShowMessage(T("是否打开保存目录？"), MessageStyle::YesNo), MessageButton::No);
    EXPECT_EQ(seen.buttons,
              (QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::No}));
    // The second box is armed on its own before the second ShowMessage.
    Drive(QMessageBox::Yes, &seen);
    EXPECT_EQ(ShowMessage(T("?"), MessageStyle::YesNo), MessageButton::Yes);
}

TEST(ShowMessage, TheDefaultButtonIsTheFirstUnlessAskedOtherwise) {
    SeenBox seen;
    Drive(QMessageBox::Yes, &seen);
    ShowMessage(T("?"), MessageStyle::YesNo);
    EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);
    Drive(QMessageBox::Yes, &seen);
    // DefaultButton2 makes the second button, No, the default.
    ShowMessage(T("?"), MessageStyle::YesNo | MessageStyle::DefaultButton2);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    Drive(QMessageBox::Ok, &seen);
    ShowMessage(T("?"), MessageStyle::Ok | MessageStyle::DefaultButton3); // no third button
    // Asking for a third default on a one-button box leaves the first, Ok, as the default.
    EXPECT_EQ(seen.defaultButton, QMessageBox::Ok);
}

TEST(ShowMessage, PlainBoxHasNoIconAndOnlyTheApplicationModality) {
    SeenBox seen;
    Drive(QMessageBox::Yes, &seen);
    // The plain box has no icon and its own title, and lacks the stay-on-top flag that
    // ShowMessage's box has.
    EXPECT_EQ(ShowPlainMessage(T("请问是否打开它？"), MessageStyle::YesNo), MessageButton::Yes);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.title, QString::fromUtf8("信息："));
    EXPECT_FALSE(seen.onTop);
}

TEST(ShowMessage, ResponderAnswersWithoutABoxAndSeesTheFinalStyle) {
    std::vector<MessageRequest> asked;
    {
        // While this responder is in scope, ShowMessage returns its answer without showing a box,
        // so no Drive is needed.
        ScopedMessageResponder responder([&](const MessageRequest& r) {
            asked.push_back(r);
            return MessageButton::No;
        });
        EXPECT_EQ(ShowMessage(T("a"), 4), MessageButton::No);
        EXPECT_EQ(ShowMessage(T("b"), 16, T("t")), MessageButton::No);
    }
    ASSERT_EQ(asked.size(), 2u);
    // The responder sees the style after defaults are filled in: 4 gains 64, the value that gives
    // the Information icon, and 4096.
    EXPECT_EQ(asked[0].style, 4 | 64 | 4096);
    // With no title argument, the program's title is filled in.
    EXPECT_EQ(asked[0].title, T("岚舟："));
    // With icon 16 already given, no 64 is added, but 4096 still is.
    EXPECT_EQ(asked[1].style, 16 | 4096);
    EXPECT_EQ(asked[1].title, T("t"));
}
