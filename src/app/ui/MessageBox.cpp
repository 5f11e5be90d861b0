/*
 * Turns a MessageRequest into a Qt message box, or hands it to the responder of a live
 * ScopedMessageResponder instead. ShowMessage and ShowPlainMessage fill in the title, icon and
 * modality bits, and both then go through RunBox. RunBox maps the low four style bits to a button
 * set and the 0x300 bits to the default button, then maps the clicked button back to its
 * MessageButton number. The responder is one function-local static shared by every call, swapped
 * in and out by the guard's constructor and destructor.
 */
#include "app/ui/MessageBox.h"

#include "text/Encoding.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

namespace tuji {

namespace {

// Built on first use; while it holds no function, RunBox shows real boxes.
ScopedMessageResponder::Responder& CurrentResponder() {
    static ScopedMessageResponder::Responder responder;
    return responder;
}

struct ButtonSpec {
    QMessageBox::StandardButton qt;
    int result;
};

// Low-bit values 0..5 pick a button set, and any other value, such as 6, falls back to a lone OK.
// The order matters, because RunBox picks the default and escape buttons by position.
std::vector<ButtonSpec> ButtonsOf(int style) {
    using B = QMessageBox;
    switch (style & 0x0F) {
    case MessageStyle::OkCancel:
        return {{B::Ok, MessageButton::Ok}, {B::Cancel, MessageButton::Cancel}};
    case MessageStyle::AbortRetryIgnore:
        return {{B::Abort, MessageButton::Abort},
                {B::Retry, MessageButton::Retry},
                {B::Ignore, MessageButton::Ignore}};
    case MessageStyle::YesNoCancel:
        return {{B::Yes, MessageButton::Yes},
                {B::No, MessageButton::No},
                {B::Cancel, MessageButton::Cancel}};
    case MessageStyle::YesNo:
        return {{B::Yes, MessageButton::Yes}, {B::No, MessageButton::No}};
    case MessageStyle::RetryCancel:
        return {{B::Retry, MessageButton::Retry}, {B::Cancel, MessageButton::Cancel}};
    default:
        return {{B::Ok, MessageButton::Ok}};
    }
}

QMessageBox::Icon IconOf(int style) {
    switch (style & MessageStyle::IconMask) {
    case MessageStyle::IconError:
        return QMessageBox::Critical;
    case MessageStyle::IconQuestion:
        return QMessageBox::Question;
    case MessageStyle::IconExclamation:
        return QMessageBox::Warning;
    case MessageStyle::IconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int RunBox(const MessageRequest& request) {
    // The responder gets the request after the Show functions have adjusted it, and its answer is
    // returned unchanged.
    if (auto& responder = CurrentResponder()) return responder(request);

    QMessageBox box(IconOf(request.style), ToQString(request.title), ToQString(request.text));
    const auto buttons = ButtonsOf(request.style);
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const auto& b : buttons)
        results.emplace_back(box.addButton(b.qt), b.result);
    // Clamped to the last button: style 4|512 (Yes/No, third button default) gives min(2, 1) = 1,
    // so No is the default. results.size() - 1 needs at least one button, which every ButtonsOf
    // case supplies.
    const size_t defaultIndex = std::min(
        size_t((request.style & MessageStyle::DefaultButtonMask) >> 8), results.size() - 1);
    box.setDefaultButton(static_cast<QPushButton*>(results[defaultIndex].first));
    // A box with one button closes with it; otherwise the last button
    // (No, Cancel, Ignore) answers Escape and the close box.
    box.setEscapeButton(results.back().first);
    box.setWindowModality(Qt::ApplicationModal);
    // SystemModal only adds stay-on-top; the modality stays application-wide either way.
    if (request.style & MessageStyle::SystemModal)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    // When no listed button matches the clicked one, the last button's result is returned, the
    // same answer Escape gives.
    for (const auto& [button, result] : results)
        if (box.clickedButton() == button) return result;
    return results.back().second;
}

} // namespace

int ShowMessage(const std::string& text, int style, const std::string& title) {
    MessageRequest request;
    request.text = text;
    request.style = style;
    // For example, style 4 becomes 4|64|4096.
    if ((style & MessageStyle::IconMask) == 0) request.style |= MessageStyle::IconInformation;
    request.style |= MessageStyle::SystemModal;
    request.title = title.empty() ? T("岚舟：") : title;
    return RunBox(request);
}

int ShowPlainMessage(const std::string& text, int style) {
    MessageRequest request;
    request.text = text;
    // Clears SystemModal so this box never stays on top; the icon bits are left as the caller gave
    // them.
    request.style = style & ~MessageStyle::SystemModal;
    request.title = T("信息：");
    return RunBox(request);
}

// std::exchange installs the new responder and keeps the old one, which the destructor puts back,
// so nested guards unwind in reverse order.
ScopedMessageResponder::ScopedMessageResponder(Responder responder)
    : previous_(std::exchange(CurrentResponder(), std::move(responder))) {}

ScopedMessageResponder::~ScopedMessageResponder() {
    CurrentResponder() = std::move(previous_);
}

} // namespace tuji
