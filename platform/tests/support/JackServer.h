// A jackd of the test's own with the dummy back end under a private server
// name, and clients the test starts on it; every process is stopped by its
// process id when the object goes.
#pragma once

#include "ChildProcess.h"
#include "TestEnv.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace pvtest
{
class JackServer
{
public:
    // A fixed set of names: JACK reclaims a registered name whose server died,
    // never a slot of another name, so unique names would use the slots up.
    explicit JackServer(int rate = 48000, int period = 256) : mRate(rate), mPeriod(period)
    {
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        for (int slot = 0; slot < 4 && !Running(); ++slot)
        {
            mName = "pvtest-jack-" + std::to_string(slot);
            setenv("JACK_DEFAULT_SERVER", mName.c_str(), 1);
            if (Tool("jack_lsp") == 0)
                continue; // another test program runs this one
            Start();
            if (!Running())
                Stop();
        }
    }
    ~JackServer()
    {
        for (int pid : mClients)
            StopProcess(pid);
        Stop();
        unsetenv("JACK_DEFAULT_SERVER");
    }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // Ours and answering.
    bool Running() const { return mPid > 0 && ProcessAlive(mPid) && Tool("jack_lsp") == 0; }
    int Tool(const std::string& command) const { return pvtest::run(command + " >/dev/null 2>&1"); }
    const std::string& Name() const { return mName; }

    // Stops the server (its clients lose it) and starts it again under the same name.
    void Stop()
    {
        StopProcess(mPid);
        mPid = 0;
    }
    bool Start()
    {
        if (mPid > 0)
            return Running();
        mPid = SpawnProcess({"jackd", "--no-realtime", "-n", mName, "-d", "dummy", "-r", std::to_string(mRate), "-p",
                      std::to_string(mPeriod)},
                     mHome.path() + "/jackd.log");
        for (int i = 0; i < 100 && ProcessAlive(mPid) && !Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Running();
    }

    // A client process; its output goes to a log named after it.
    int StartClient(const std::vector<std::string>& args)
    {
        const int pid = SpawnProcess(args, mHome.path() + "/client" + std::to_string(mClients.size()) + ".log");
        if (pid > 0)
            mClients.push_back(pid);
        return pid;
    }
    // Waits (bounded) until a port of this name exists.
    bool WaitForPort(const std::string& port, int milliseconds) const
    {
        for (int i = 0; i < milliseconds / 50; ++i)
        {
            if (Tool("jack_lsp '" + port + "' | grep -qF '" + port + "'") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

private:
    pvtest::IsolatedHome mHome;
    std::string mName;
    int mRate;
    int mPeriod;
    int mPid = 0;
    std::vector<int> mClients;
};
} // namespace pvtest
