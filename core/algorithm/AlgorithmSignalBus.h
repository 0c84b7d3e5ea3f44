// The progress channel of an algorithm. It may be emitted from any thread;
// receivers in the GUI thread get the value through their event queue.
#pragma once

#include <QObject>

class AlgorithmSignalBus : public QObject {
    Q_OBJECT
public:
    AlgorithmSignalBus();

signals:
    // A percentage from 0 to 100.
    void progressChanged(int val);
};
