/*
 * Wraps two Qt dialogs for the pages. One is an open-file picker whose filters come as a name plus
 * semicolon-separated patterns. The other is a font picker that puts Qt's font dialog and a colour
 * picker under one OK and Cancel. Both convert between program text and Qt strings or file-system
 * paths at their edges.
 */
#include "app/ui/Dialogs.h"

#include "app/Paths.h"
#include "app/ui/ColourPicker.h"
#include "text/Encoding.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tuji {

std::string PickOpenFile(QWidget* owner, const std::string& title,
                         const std::vector<FileFilter>& filters, const std::string& initial) {
    QStringList entries;
    for (const auto& [name, patterns] : filters)
        entries << ToQString(name) + " (" + ToQString(patterns).replace(';', ' ') + ")";
    const QString file =
        QFileDialog::getOpenFileName(owner, ToQString(title), FsPath(initial), entries.join(";;"));
    // Cancel gives an empty string; a chosen path gets native separators before it is turned back
    // into program text.
    return file.isEmpty() ? std::string() : TextFromFsPath(QDir::toNativeSeparators(file));
}

bool PickFont(QWidget* owner, FontChoice& choice, const std::string& title) {
    QDialog dialog(owner);
    dialog.setWindowTitle(title.empty() ? QString::fromUtf8("字体") : ToQString(title));
    auto* fonts = new QFontDialog(choice.font, &dialog);
    // Embedded: the outer dialog has the buttons, since the colour goes with them.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons);
    auto* colourRow = new QHBoxLayout;
    auto* colour = new ColourPicker(&dialog);
    colour->setObjectName(QString::fromUtf8("颜色选择器字色"));
    colour->setColour(choice.colour);
    colour->setFixedSize(64, 24);
    colourRow->addWidget(new QLabel(QString::fromUtf8("颜色："), &dialog));
    colourRow->addWidget(colour);
    colourRow->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // The embedded font dialog is a dialog of its own: Enter or Escape would
    // close it inside the outer one and leave that empty. Its answer is the
    // outer dialog's answer instead.
    QObject::connect(fonts, &QDialog::finished, &dialog, [fonts, &dialog](int result) {
        // QDialog hides itself when it finishes; this puts the embedded one back before the outer
        // dialog takes over its answer.
        fonts->setVisible(true);
        if (result == QDialog::Accepted)
            dialog.accept();
        else
            dialog.reject();
    });
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(colourRow);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Both results are read only after OK, so Cancel leaves choice untouched.
    choice.font = fonts->currentFont();
    // A transparent pick is stored as colour 0.
    choice.colour = colour->colour() == kTransparentColour ? 0 : colour->colour();
    return true;
}

} // namespace tuji
