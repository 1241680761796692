// A prefs store that lives for one run (--fresh, and simulate's default): a folder of its own in
// the temporary folder, removed when the run ends, and removed by the next run when this one was
// killed before it could clean up.
#pragma once

#include <string>

namespace fizz::app {

class TemporaryStore {
public:
    TemporaryStore() = default;
    ~TemporaryStore();
    TemporaryStore(const TemporaryStore&) = delete;
    TemporaryStore& operator=(const TemporaryStore&) = delete;

    // Makes the folder ($TMPDIR, else /tmp); false with `error` set when the temporary folder is
    // missing, is not a folder or takes no new folder.
    bool Create(std::string& error);
    // The store file inside the folder (the store creates it); empty before Create.
    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

    // The temporary folder the stores go in, as TMPDIR names it (else /tmp).
    static std::string TemporaryFolder();
    // Removes the folders of runs that ended without removing their own (killed, or lost their
    // machine); folders of runs still going are left alone. Returns how many went.
    static int SweepLeftovers(const std::string& temporaryFolder);

private:
    std::string folder_;
    std::string path_;
    int lock_ = -1;  // held for the run's life: a folder whose lock is free belongs to no run
};

}  // namespace fizz::app
