// Whether the device can reach the network, as the platform reports it: interface, the local
// provider (a setting that the client or a test can change) and the recorder.
#pragma once

#include <string>

namespace fizz {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// "notReachable", "carrierData", "localNetwork": the names used in configuration.
const char* ReachabilityName(NetworkReachability reachability);

class ReachabilityService {
public:
    virtual ~ReachabilityService() = default;
    virtual NetworkReachability Reachability() const = 0;
};

class LocalReachability final : public ReachabilityService {
public:
    explicit LocalReachability(NetworkReachability initial) : current_(initial) {}
    NetworkReachability Reachability() const override { return current_; }
    // For the client's network switch and for tests: the other local providers read it too.
    void SetReachability(NetworkReachability reachability) { current_ = reachability; }

private:
    NetworkReachability current_;
};

class RecordingReachability final : public ReachabilityService {
public:
    NetworkReachability Reachability() const override {
        ++queries;
        return reachability;
    }
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    mutable int queries = 0;
};

}  // namespace fizz
