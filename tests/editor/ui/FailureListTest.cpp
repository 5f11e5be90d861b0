/*
 * Checks that OfferFailureList asks nothing and returns false while the report holds only saved
 * items. Once an item has failed, it asks once, shows a read-only TextEditorDialog titled 失败列表 on
 * Yes, and returns true.
 */
#include "editor/ui/FailureList.h"

#include "app/JobReport.h"
#include "app/ui/MessageBox.h"
#include "editor/ui/TextEditorDialog.h"
#include "support/ModalDriver.h"
#include "text/Encoding.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace tuji;
using tuji::test::WhenModal;

TEST(FailureList, OfferedOnlyWhenSomethingFailedAndShownReadOnly) {
    JobReport report;
    report.Add(ItemState::Saved, "http://a/1.jpg", "/x/1.jpg");
    int asked = 0;
    ScopedMessageResponder yes([&](const MessageRequest& request) {
        ++asked;
        EXPECT_EQ(request.text, T("共有 1 项失败，是否查看失败列表？"));
        return MessageButton::Yes;
    });
    // With only a Saved item the question is never asked, so asked stays 0.
    EXPECT_FALSE(OfferFailureList(report));
    EXPECT_EQ(asked, 0);

    report.Add(ItemState::Failed, "http://a/2.jpg", T("HTTP 状态 404"));
    QString shown, title;
    bool readOnly = false;
    WhenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TextEditorDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* body = dialog->findChild<QPlainTextEdit*>(QString::fromUtf8("编辑框正文"));
        ASSERT_NE(body, nullptr);
        shown = body->toPlainText();
        title = dialog->windowTitle();
        readOnly = dialog->detailsMode();
        dialog->reject();
    });
    EXPECT_TRUE(OfferFailureList(report));
    EXPECT_EQ(asked, 1);
    // Each failed item is one line, its address, a tab, then its reason; the saved item is not
    // listed.
    EXPECT_EQ(shown, QString::fromUtf8("http://a/2.jpg\tHTTP 状态 404"));
    EXPECT_EQ(title, QString::fromUtf8("失败列表"));
    EXPECT_TRUE(readOnly);
}
