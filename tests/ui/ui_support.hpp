// Shared pieces of the window tests: the offscreen platform at scale 1, and
// the answering of modal dialogs that the code under test opens.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <functional>

#include "ui/controls.hpp"

namespace vorta::test {

// Runs `answer` on the modal dialog that opens next (polling every 20 ms);
// a dialog still open after `limit_ms` is rejected, so that a broken test
// fails instead of hanging. Call before the code that opens the dialog.
inline void answer_next_modal(std::function<void(QWidget*)> answer, int limit_ms = 5000) {
    auto* t = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(t, &QTimer::timeout, [t, clock, answer, limit_ms] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            t->stop();
            t->deleteLater();
            delete clock;
            answer(w);
            return;
        }
        if (clock->elapsed() > limit_ms) {
            t->stop();
            t->deleteLater();
            delete clock;
        }
    });
    t->start(20);
    // The guard: whatever is modal after the limit is rejected.
    QTimer::singleShot(limit_ms, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
}

}  // namespace vorta::test

// A QtTest main on the offscreen platform at scale 1, in its own working directory.
#define VORTA_UI_TEST_MAIN(TestClass)                                 \
    int main(int argc, char** argv) {                                 \
        setenv("QT_QPA_PLATFORM", "offscreen", 0);                    \
        setenv("QT_SCALE_FACTOR", "1", 1);                            \
        QApplication app(argc, argv);                                 \
        vorta::ui::prepare_application(app);                          \
        TestClass t;                                                  \
        return QTest::qExec(&t, argc, argv);                          \
    }
