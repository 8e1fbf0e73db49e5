// LockedPages.h's fixture for the tests whose message operations spread a
// long text's blocks over threads: the thread count goes back to its default
// after each test (locked_test, cli_locked_test).
#pragma once

#include "format/Message.h"

#include "LockedPages.h"

namespace lockedpages {

class KeptOutOfSwap : public Fixture {
protected:
    void TearDown() override {
        Fixture::TearDown();
        sigilano::SetThreadCount(0);
    }
};

} // namespace lockedpages
