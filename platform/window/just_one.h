// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The single running instance: an advisory lock on a file named after the
// program file, in the user's runtime folder, which only the user may write.
// The kernel drops the lock when its holder ends, however it ends, so a
// killed instance leaves nothing stale.
class TJustOne {
public:
    explicit TJustOne(const std::string& programName);
    ~TJustOne();
    TJustOne(const TJustOne&) = delete;
    TJustOne& operator=(const TJustOne&) = delete;

    // True when another instance held the lock when this one started.
    bool AnotherInstance() const { return anotherInstance_; }

    // The program file's own name, no folder part, letter case as stored.
    static std::string ProgramFileName();

private:
    int fd_ = -1;
    bool anotherInstance_ = false;
};
