#pragma once

// Targets that reach Qt (image readers, the settings engine's event passes)
// want an application object; one is made on first use and lives until exit.

#include <QCoreApplication>

namespace tuji::fuzz {

inline void EnsureQtApplication() {
    static int argc = 1;
    static char name[] = "tuji-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

} // namespace tuji::fuzz
