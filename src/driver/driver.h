// The command line and the run.
#pragma once

#include <iosfwd>

namespace quirn {

// Runs one conversion as the command line ARGV asks, with IN, OUT and ERR as
// the standard streams, and returns the exit status. Every failure of the
// run ends here as a message on ERR and a status; nothing else ends the
// process, so runs may follow one another in a process.
int runQuirn(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);
// The same on the process's standard streams.
int runQuirn(int argc, char** argv);

}  // namespace quirn
