// The reachability values' names as configuration and reports spell them.
#include "engine/services/NetworkReachability.h"

namespace fizz {

const char* ReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "notReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "carrierData";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "localNetwork";
    }
    return "notReachable";
}

}  // namespace fizz
