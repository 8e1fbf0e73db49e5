// What the window benchmarks wait for and measure: the moment the window
// answers the next event, and the process's peak memory.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QObject>

// The process's peak resident memory in KiB (VmHWM), or -1.
inline long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Runs the event loop until an event posted now at the lowest priority
// arrives: by then every event posted before it, and every one posted at a
// higher priority while they were handled, has been handled too. This is
// the moment a key press or a click would be answered.
inline void UntilTheNextEventIsAnswered() {
    class Answer : public QObject {
    public:
        explicit Answer(QEventLoop& loop) : loop_(loop) {}
        bool event(QEvent* event) override {
            if (event->type() != QEvent::User) return QObject::event(event);
            loop_.quit();
            return true;
        }

    private:
        QEventLoop& loop_;
    };
    QEventLoop loop;
    Answer answer(loop);
    QCoreApplication::postEvent(&answer, new QEvent(QEvent::User), Qt::LowEventPriority);
    loop.exec();
}
