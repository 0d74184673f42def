// The command line and the run.
#pragma once

// Runs one conversion as the command line ARGV asks and returns the exit
// status. Settings are put back to their initial values first, so it may be
// called more than once in a process.
int runQuirn(int argc, char** argv);
