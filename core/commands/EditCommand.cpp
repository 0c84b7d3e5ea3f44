// Key function of the command interface.
#include "commands/EditCommand.h"

EditCommand::~EditCommand() = default;
