/*
 * Puts a thin layer between SQLite and its default file system. Opening a file builds a small
 * header followed by the real file's own bytes, and a shared method table forwards each call from
 * the header to the real file. Only reads and the two kinds of lock do more than forward: they
 * reach the counters through the owner pointer in the header. Connections opened through it must
 * be closed before the object goes, since their files point back to it.
 */
#pragma once
// A SQLite file system over the default one that fails the next N reads of main database files,
// as a flaky storage device would (SQLITE_IOERR_READ), and counts the locks it was refused (so a
// test can see a connection waiting for another). Registered as the default for the scope, for
// connections opened from then on; `failReads` may be changed from the test at any time.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace test_support {

class FailingReadsVfs {
public:
    FailingReadsVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the default's table keeps its other functions, such as those for deleting files
        // or telling the time; only opening is replaced.
        vfs_ = *real_;
        vfs_.zName = "failing-reads";
        // SQLite allocates this many bytes for each file it opens, so there must be room for the
        // header and for the real file behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FailingReadsVfs::open;
        // The 1 makes it the default, so connections that name no file system get it.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingReadsVfs() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the real one again with 1 makes it the default once more, whichever others
        // are registered.
        sqlite3_vfs_register(real_, 1);
    }
    // SQLite holds the address of vfs_, and open files that of this object, so it must stay where
    // it was built.
    FailingReadsVfs(const FailingReadsVfs&) = delete;
    FailingReadsVfs& operator=(const FailingReadsVfs&) = delete;

    // The counters are atomic because connections may work on other threads than the test that
    // sets and reads them.
    std::atomic<int> failReads{0};
    std::atomic<int> failed{0};        // reads failed so far
    std::atomic<int> locksRefused{0};  // SQLITE_BUSY answers to a lock

private:
    struct File {
        // Must stay the first member: SQLite knows the file by this address, and of() casts it
        // back to the header.
        sqlite3_file base;
        FailingReadsVfs* owner;
        // Journals and write-ahead logs are opened with other flags, so their reads do not fail
        // and do not use up the count.
        bool mainDb;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FailingReadsVfs*>(vfs->pAppData);
        File* f = of(file);
        f->owner = self;
        f->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        const int rc = self->real_->xOpen(self->real_, name, f->real(), flags, outFlags);
        // SQLite closes a file whose methods are set even if opening it failed. Taking over the
        // real file's null keeps SQLite from closing a file that was never opened.
        f->base.pMethods = f->real()->pMethods ? &methods() : nullptr;
        return rc;
    }

    static const sqlite3_io_methods& methods() {
        // The lambdas capture nothing, as they must to become C function pointers; all state comes
        // from the file they are given.
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods io{};
            // Version 3 covers the shared-memory and fetch methods, which write-ahead logging and
            // memory mapping use. They are forwarded without a test, so the real files must
            // provide them too.
            io.iVersion = 3;
            io.xClose = [](sqlite3_file* f) { return of(f)->real()->pMethods->xClose(of(f)->real()); };
            io.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
                File* file = of(f);
                // With failReads at 2, two reads fail without touching the disk and the third goes
                // through. Pages reached by memory mapping come through xFetch and are not counted
                // here.
                if (file->mainDb && file->owner->failReads.load() > 0) {
                    --file->owner->failReads;
                    ++file->owner->failed;
                    return SQLITE_IOERR_READ;
                }
                return file->real()->pMethods->xRead(file->real(), buf, n, at);
            };
            io.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
                return of(f)->real()->pMethods->xWrite(of(f)->real(), buf, n, at);
            };
            io.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return of(f)->real()->pMethods->xTruncate(of(f)->real(), size);
            };
            io.xSync = [](sqlite3_file* f, int flags) { return of(f)->real()->pMethods->xSync(of(f)->real(), flags); };
            io.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return of(f)->real()->pMethods->xFileSize(of(f)->real(), size);
            };
            io.xLock = [](sqlite3_file* f, int lock) {
                const int rc = of(f)->real()->pMethods->xLock(of(f)->real(), lock);
                // Each refused attempt counts, so a connection that keeps trying raises the number
                // again and again.
                if (rc == SQLITE_BUSY) ++of(f)->owner->locksRefused;
                return rc;
            };
            io.xUnlock = [](sqlite3_file* f, int lock) {
                return of(f)->real()->pMethods->xUnlock(of(f)->real(), lock);
            };
            io.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return of(f)->real()->pMethods->xCheckReservedLock(of(f)->real(), out);
            };
            io.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return of(f)->real()->pMethods->xFileControl(of(f)->real(), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* f) { return of(f)->real()->pMethods->xSectorSize(of(f)->real()); };
            io.xDeviceCharacteristics = [](sqlite3_file* f) {
                return of(f)->real()->pMethods->xDeviceCharacteristics(of(f)->real());
            };
            io.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return of(f)->real()->pMethods->xShmMap(of(f)->real(), page, size, extend, out);
            };
            io.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                const int rc = of(f)->real()->pMethods->xShmLock(of(f)->real(), offset, n, flags);
                // In write-ahead mode connections contend for these locks, so both methods add to
                // the same counter.
                if (rc == SQLITE_BUSY) ++of(f)->owner->locksRefused;
                return rc;
            };
            io.xShmBarrier = [](sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); };
            io.xShmUnmap = [](sqlite3_file* f, int del) {
                return of(f)->real()->pMethods->xShmUnmap(of(f)->real(), del);
            };
            io.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return of(f)->real()->pMethods->xFetch(of(f)->real(), at, n, out);
            };
            io.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return of(f)->real()->pMethods->xUnfetch(of(f)->real(), at, p);
            };
            return io;
        }();
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace test_support
