// The undoable command interface. Commands are owned through shared pointers
// and destroyed completely, through the virtual destructor, when the last
// owner lets go.
#pragma once

class PrintViewScene;

class EditCommand {
public:
    explicit EditCommand(PrintViewScene* scene) : scene(scene) {}
    EditCommand(const EditCommand&) = delete;
    EditCommand& operator=(const EditCommand&) = delete;
    virtual ~EditCommand();

    virtual void redo() = 0;
    virtual void undo() = 0;
    // Whether the command is complete; true unless a command says otherwise.
    virtual bool isValid() { return true; }

    PrintViewScene* const scene;
};
