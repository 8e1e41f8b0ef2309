#pragma once
// Starting another program of the system, detached from this one.
#include <functional>
#include <string>
#include <vector>

// Starts program (looked up in PATH) with its arguments; true when it
// started. The program runs on after this one ends.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Replaces how programs are started (tests); an empty function restores the
// system's way.
using TProgramStarter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
void SetProgramStarter(TProgramStarter starter);
