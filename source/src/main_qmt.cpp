// The application thread (initialisation, then the task loop), the timer
// thread and the rotating log files.
#include "src/main_qmt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "bsp/rcc.h"
#include "bsp/sysTick.h"
#include "bsp/wdt.h"
#include "config/jsonRpc.h"
#include "config/userSettings.h"
#include "drv/flashImage.h"
#include "drv/nvCounters.h"
#include "drv/peripherals.h"
#include "drv/touchDriver.h"
#include "media/resources.h"
#include "remote/remoteMessageHandler.h"
#include "romfs/romfs.h"
#include "screens/screens.h"
#include "src/coprocessor.h"
#include "src/diagLog.h"
#include "src/dirList.h"
#include "src/mount.h"
#include "src/paths.h"
#include "src/sysinfo.h"
#include "src/testMenu.h"

// Runs the program on two detached threads: one advances the system tick and checks the watchdog,
// the other initialises the modules and then loops over their tasks. It also gives the diagnostic
// log its files: prepareRotatingLog picks the first number, the log calls writeToLog to store
// entries, and once a file has grown past its limit the log calls rotateNow. This index links
// these steps; while it is negative, writeToLog stores nothing and the entries stay in RAM.
int8_t logRotationIndex = -1;

namespace {

constexpr uint16_t SYNC_INTERVAL_MS = 500;
constexpr useconds_t TASK_LOOP_SLEEP_US = 200;
constexpr useconds_t TICK_SLEEP_US = 1000;

uint16_t lastSynchronisation = 0;

void* timer_thread(void*) {
    for (;;) {
        SysTick_Handler();
        usleep(TICK_SLEEP_US);
        wdt_check();
    }
    return nullptr;
}

void* m4_thread(void*) {
    qmt_main();
    lastSynchronisation = msTicker.load();
    for (;;) {
        m4_taskLoopPass();
        usleep(TASK_LOOP_SLEEP_US);
    }
    return nullptr;
}

bool logFileNameFilter(const char* name, uint16_t* attributes) {
    if (std::strncmp(name, "qmtlog", 6) != 0) return false;
    char expected[16];
    for (int n = 0; n < LOG_FILE_COUNT; n++) {
        std::snprintf(expected, sizeof expected, "qmtlog%d.log", n);
        // Thirteen characters reach the zero byte even of a name with two digits, so the whole
        // name must match: qmtlog1.log is not taken for qmtlog12.log, and qmtlog05.log is refused.
        // The number travels back to the caller in attributes.
        if (std::strncmp(name, expected, 13) == 0) {
            if (attributes != nullptr) *attributes = static_cast<uint16_t>(n);
            return true;
        }
    }
    return false;
}

}  // namespace

void create_timerTask() {
    sysTick_init();
    pthread_t thread;
    int error = pthread_create(&thread, nullptr, timer_thread, nullptr);
    if (error != 0) {
        // pthread_create returns its error instead of setting errno, which is what perror reads.
        errno = error;
        std::perror("pthread_create() error");
        return;
    }
    pthread_detach(thread);
}

void create_m4thread() {
    pthread_t thread;
    int error = pthread_create(&thread, nullptr, m4_thread, nullptr);
    if (error != 0) {
        errno = error;
        std::perror("pthread_create() error");
        return;
    }
    pthread_detach(thread);
}

void qmt_logStartCause() {
    if (rcc_resetDueToPowerOn()) diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "Power on reset");
    if (rcc_resetDueToSoftwareReset()) diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "Reset by software");
    if (rcc_resetDueToWatchdog()) diag_logmsg(LOG_SYSTEM | LOG_ERROR, "Reset by WDT !!!");
}

// Entries logged before step 4 wait in RAM, because only then is the writer attached. A flash
// image that fails to start is logged, and the initialisation goes on.
void qmt_main() {
    // 1. Flash image.
    bool createdNew = false;
    if (!ext_flash_init(&createdNew)) {
        diag_logmsg(LOG_SYSTEM | LOG_FATAL, "Could not init ROM image");
    } else if (createdNew) {
        diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "Created a new ROM image");
    }
    // 2. ROM file system.
    rfs_initFileSystem();
    // 3. Log settings (needs the file system).
    diag_restoreLogSettings();
    // 4. Rotating log files.
    prepareRotatingLog();
    // 5. Coprocessor channels.
    coprocessor_init();
    // 6. JSON-RPC interface.
    json_init();
    // 7. Peripheral proxies.
    led_initBacklight();
    led_initDebugLed("XX..");
    audio_init();
    touch_drv_init();
    cup_initSensors(250);
    // 8. Counter storage.
    nv_countersInitialize();
    // 9. User settings.
    userSettings_init();
    // 10. Controller protocol (reads the reset cause).
    remote_init();
    // 11.
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE, "Initialisation done");
    diag_logmsg(LOG_SYSTEM | LOG_DEBUG, "CLOCKS_PER_SEC = %d", static_cast<int>(CLOCKS_PER_SEC));
    // 12. Start cause.
    qmt_logStartCause();
    // 13. Power-fail detection.
    sysTick_setPowerGoneMilliseconds(4);
    // 14. Resources; the update screen examines them itself.
    (void)res_loadResources();
    // 15. Screen manager, update screen first.
    screens_init(&screen_update_callback);
    // 16. Debug command pipe.
    test_initTestMenu();
}

void m4_taskLoopPass() {
    led_debugLedTask();
    test_menuTask();
    cup_sensorPollTask();
    nv_storageTask();
    remote_task();
    sys_getCoprocessorLog();
    mnt_isExternalMediumMounted();
    // The watchdog is refreshed only when the file system is ready and screens_task returns true.
    if (rfs_readyForUse()) {
        if (screens_task()) wdt_refresh();
    }
    if (sysTick_elapsed(lastSynchronisation) > SYNC_INTERVAL_MS) {
        systick_synchronizeTicker(false);
        lastSynchronisation = msTicker.load();
    }
}

// ---- Rotating log ----------------------------------------------------------

const char* getLogFileName(int number) {
    static char name[PATHS_MAX_LENGTH];
    // The remainder of a negative number is 0 or negative: -1 gives 24, while -25 gives 25, which
    // the next line turns into 0.
    if (number < 0) number = LOG_FILE_COUNT + (number % LOG_FILE_COUNT);
    number %= LOG_FILE_COUNT;
    paths_logFile(number, name, sizeof name);
    return name;
}

uint32_t writeToLog(const char* buffer, uint32_t length, bool* rotate) {
    if (logRotationIndex < 0) return 0;
    const char* path = getLogFileName(logRotationIndex);
    std::FILE* f = std::fopen(path, "a");
    if (f == nullptr) {
        diag_logmsg(LOG_SYSTEM | LOG_ERROR, "Couldn't open %s", path);
        return 0;
    }
    size_t written = std::fwrite(buffer, 1, length, f);
    long position = std::ftell(f);
    // The size is checked after the write, so a file may pass the limit by the last batch.
    if (rotate != nullptr && position > LOG_FILE_MAX_SIZE) *rotate = true;
    std::fclose(f);
    return static_cast<uint32_t>(written);
}

// The log calls this from inside a write, and prepareRotatingLog calls it just after the write
// timer was reset. In both cases the front entry starts no write, so it stays in RAM until the old
// file of this number is removed, and then leads the new one.
void rotateToLog(int number) {
    logRotationIndex = static_cast<int8_t>(number);
    const char* path = getLogFileName(number);
    diag_logmsg(LOG_SYSTEM | LOG_NOTICE | LOG_FRONT, "rotating to %s", path);
    std::remove(getLogFileName(number));
    sys_logSysInfo();
}

void rotateNow() { rotateToLog((logRotationIndex + 1) % LOG_FILE_COUNT); }

void prepareRotatingLog() {
    int chosen = -1;
    uint32_t newest = 0;
    T_CARD_DIR_ENTRY entry;
    bool isDir = false;
    while (dir_iterateDir(paths_get(PATH_DATA_DIR), logFileNameFilter, &entry, &isDir) != nullptr) {
        if (isDir) continue;
        if (entry.fatTimestamp > newest) {
            newest = entry.fatTimestamp;
            chosen = entry.attributes;
        }
    }
    // Must come before the rotation, since it restarts the write timer.
    diag_startLoggingToRam(writeToLog, rotateNow);
    // After file 7 comes 8, and after 24 comes 0; the file that had the number is replaced.
    rotateToLog(chosen >= 0 ? (chosen + 1) % LOG_FILE_COUNT : 0);
}
