// A command that writes its redo, undo and destruction into a shared log.
#pragma once

#include "commands/EditCommand.h"

#include <string>
#include <vector>

using CommandLog = std::vector<std::string>;

class RecordingCommand : public EditCommand {
public:
    RecordingCommand(CommandLog& log, std::string name)
        : EditCommand(nullptr), log(log), name(std::move(name)) {}
    ~RecordingCommand() override { log.push_back("~" + name); }

    void redo() override { log.push_back("redo " + name); }
    void undo() override { log.push_back("undo " + name); }

private:
    CommandLog& log;
    std::string name;
};
