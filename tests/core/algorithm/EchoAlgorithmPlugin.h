// A test-only algorithm plug-in that reports the parameter values it read and
// records child commands whose redo and undo append to a log. The extra
// exports let tests look inside without knowing the plug-in's classes.
#pragma once

#include <string>
#include <vector>

struct EchoReport {
    int count = 0;
    float ratio = 0.0f;
    bool enabled = false;
    int choice = -1;
    int runs = 0;
};

extern "C" {
using EchoReportFunction = EchoReport* (*)();
using EchoLogFunction = std::vector<std::string>* (*)();
}
