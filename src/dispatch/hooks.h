#pragma once
// Installs the routines that lower folders call up through Program::hooks. Call it wherever a
// Program is made.
namespace nubo {

struct Program;

void InstallHooks(Program& p);

}  // namespace nubo
