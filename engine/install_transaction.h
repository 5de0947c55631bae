// The install as one transaction: the sole owner of the staging folder, the backup folder and
// the journal. Every step that removes or replaces something of an earlier install does it
// through here, which first writes in the journal how to undo it (a name kept in the backup
// instead of a delete, a registry value read before it changes). RollBack undoes every change
// in reverse; Commit removes the backup once everything is in place. The next run into a folder
// that a killed run left finishes that run's work from its journal before anything else.
#pragma once

#include "engine/held_install_folder.h"
#include "engine/install_journal.h"
#include "engine/install_outcome.h"
#include "platform/unique_owner.h"

#include <string>
#include <vector>

// A change of a folder's entries, made in the order given. A name is set aside by giving its file
// a second name in the backup and then removing the name (or renaming the new file over it), so
// that a rollback can put it back. A folder, or a link to one, is never set aside.
struct FolderChange {
    enum class Kind {
        SetAside,     // the file path, if one stands there, is set aside
        SetAsideFile, // the same, but a folder (or a link to one) under the name fails the change
        MakeFolder,   // a new folder path
        RemoveFolder, // path, if it is empty
        Place,        // the staged file from is renamed over path, whatever stood there set aside
        MakeFile,     // path is about to be written where nothing stands (the caller writes it)
    };
    Kind kind;
    std::string path;
    std::string from;
};

// A registry value below HKEY_LOCAL_MACHINE that a step is about to write.
struct RegistryValueName {
    std::string key;
    std::wstring name;
};

class InstallTransaction {
public:
    // folder: the install folder, backslashes, no trailing one.
    explicit InstallTransaction(const char* folder);
    // Rolls back whatever was begun and neither committed nor rolled back.
    ~InstallTransaction();
    InstallTransaction(const InstallTransaction&) = delete;
    InstallTransaction& operator=(const InstallTransaction&) = delete;

    // Makes the folder (and the folders above it that are missing) with the permissions of
    // Program Files, holds it and every folder above it until the transaction ends, finishes
    // what an earlier run left in the folder by its journal, then makes the journal, removes the
    // staging and backup folders an earlier run could not (what cannot go now goes when Windows
    // next starts), and makes a fresh staging and backup folder, each held too. False, with the path that failed in *failed,
    // when any of that cannot be made; what this run made is then removed again. *refused when
    // a link stands where the folder or one above it was checked: nothing was made through it.
    bool Begin(UnwrittenFile* failed, bool* refused = nullptr);
    // The staging folder, "\" separators, no trailing one.
    const std::string& StagingFolder() const { return staging_; }
    // Every client file is whole in the staging folder.
    bool MarkStaged();

    // Writes every change in the journal, then makes them in order. With mustSucceed, stops at
    // the first that fails and returns false with it in *failed; otherwise a change that fails
    // (a file held open, a read-only file the cleanup keeps) is left as it stands.
    bool Apply(const std::vector<FolderChange>& changes, bool mustSucceed, UnwrittenFile* failed = nullptr);
    // Keeps each value (and notes each key that does not exist yet) before a step writes them.
    bool KeepValues(const std::vector<RegistryValueName>& values);
    // Keeps every value of each key, then removes the keys; a key that cannot be removed stays.
    bool RemoveKeys(const std::vector<std::string>& keys);

    // Everything is in place: the journal says so, then the backup, the staging folder and the
    // journal are removed. False, and everything rolled back, when the journal cannot say so.
    bool Commit();
    // Undoes every change in reverse order: the folder, the registry and the shortcuts are as
    // they were before Begin, and so is the folder's absence.
    void RollBack();

private:
    bool Record(const std::vector<JournalRecord>& records);
    bool MakeOwnFolder(const char* prefix, JournalRecord::Kind kind, std::string* path, platform::HeldFolder& hold);
    std::string NextBackupName();
    void Finish(const std::vector<RecoveryStep>& plan);

    std::string folder_;
    // Held from Begin until the transaction ends, so that no folder it works in can be renamed
    // away or swapped for a link; released before any of them is removed.
    InstallFolderHold folderHold_;
    platform::HeldFolder stagingHold_;
    platform::HeldFolder backupHold_;
    std::string journalPath_;
    std::string staging_;
    std::string backup_;
    UniqueHandle journal_;
    std::vector<JournalRecord> records_;
    unsigned backupCount_ = 0;
    bool open_ = false;
};

// Finishes what a killed run left in folder (backslashes, no trailing one) by its journal:
// an incomplete commit is undone, a complete one cleared up. A journal that cannot be read or
// names anything the install never touches is not acted on, only removed. True when no journal
// is left.
bool FinishInterruptedInstall(const std::string& folder);

// Where a journal of folder may point (see JournalScope).
JournalScope InstallJournalScope(const std::string& folder);
