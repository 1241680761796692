// App-wide switches, kept on the runtime's kept scene so no global is needed.
#include "engine/camera/AppSettings.h"

#include "engine/core/Runtime.h"

namespace fizz {

AppSettings& AppSettings::Of(Runtime& runtime) { return runtime.keptScene().Service<AppSettings>(); }

}  // namespace fizz
