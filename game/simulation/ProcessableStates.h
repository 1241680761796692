// The states of a station's small state machine, which customers and workers read and drive.
#pragma once

#include <cstdint>

namespace fizz {

enum class ProcessableStates : int32_t {
    Empty = 0,                 // nothing enters it: a station left here is chosen by nobody
    WaitingCustomerState = 1,  // free for a customer of the station's kind
    OnUpdate = 2,              // timed against the track's work time; only ever a starting state
    WaitingWorkerState = 3,    // any idle worker may choose it
    OnTheWayState = 4,         // reserved by somebody walking to it
    OnCustomerUpdate = 5,      // timed against the track's customer time
    OnWorkerUpdate = 6,        // timed against the track's work time, a worker at the station
};

}  // namespace fizz
