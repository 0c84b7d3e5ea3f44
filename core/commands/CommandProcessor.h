// The undo history of the layout. `currentIndex` is the position of the last
// done command (-1 when none is done); the entries after it are undone
// commands that redo() can apply again and execute() drops.
#pragma once

#include "commands/EditCommand.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <memory>

class CommandProcessor : public QObject {
    Q_OBJECT
public:
    explicit CommandProcessor(QObject* parent = nullptr);
    ~CommandProcessor() override;

    // Drops the undone commands, appends `cmd` as the last done command and,
    // when `run` is true, applies it. A change the user already made is pushed
    // with run false.
    void execute(std::shared_ptr<EditCommand> cmd, bool run);
    // The same for a plain pointer; the processor takes ownership.
    void execute(EditCommand* cmd, bool run);

    bool canUndo() const;
    bool canRedo() const;
    // Reverts the last done command and emits onUndo; does nothing when none is done.
    void undo();
    // Applies the first undone command again and emits onRedo; does nothing when none is undone.
    void redo();

    int currentIndex = -1;
    QList<std::shared_ptr<EditCommand>> history;

signals:
    void onUndo(EditCommand* cmd);
    void onRedo(EditCommand* cmd);
};

Q_DECLARE_METATYPE(EditCommand*)
