#pragma once

// Faults below the core: this unit defines the file calls the core makes
// (pread, pwrite, fsync, fdatasync, syncfs, fstat), so that a test program linked with it can
// make them fail, write short, cut the file or kill the process at a chosen
// call on one file. Every other call goes straight to the system.

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace faults {

enum class Call { read, write, sync, status }; // sync: fsync, fdatasync, and syncfs given the file
enum class Act {
    fail, // the call does nothing and fails with `error`
    shortWrite, // a write takes only the first half of its bytes
    killBefore, // the process dies at the call, before it
    killAfter, // the process dies right after the call
    cutBefore, // the file is cut to `length` bytes just before the call, in this process
    otherCuts, // another process sets out to cut the file to `length` bytes just before the call
    cutAfter, // the file is cut to `length` bytes right after the call, in this process
    probe, // `probe` runs just before the call, which then goes on
};

struct Fault {
    Call call;
    int nth; // the first such call on the file after arm() is 1
    Act act;
    int error = EIO;
    std::int64_t length = 0;
    void (*probe)() = nullptr;
};

// From now on, calls on the file the path leads to behave as the faults say.
void arm(const std::string& path, std::vector<Fault> faults);
void disarm();
// Calls of that kind on the armed file since arm().
[[nodiscard]] int count(Call call);
// Waits for the process an otherCuts fault started; returns whether its cut succeeded.
[[nodiscard]] bool otherProgramCut();

} // namespace faults
