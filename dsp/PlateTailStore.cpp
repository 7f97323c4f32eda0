#include "PlateTailStore.h"

#include "ir/IRResampler.h"
#include "ir/StoredRateChoice.h"

#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace QVT::PlateTailStore
{
namespace
{
    using Key = std::tuple<double, size_t, size_t>;

    std::mutex& storeLock()
    {
        static std::mutex lock;
        return lock;
    }

    std::map<Key, std::weak_ptr<const PlateTails>>& sets()
    {
        static std::map<Key, std::weak_ptr<const PlateTails>> store;
        return store;
    }

    std::shared_ptr<const PlateTails> build (double sampleRate, size_t headBlockSize, size_t tailBlockSize)
    {
        const auto choice = chooseStoredRate (sampleRate);
        // Rates that no small fraction matches take a second, fine conversion step.
        const bool twoSteps = choice.secondDownFactor != 1 || choice.secondUpFactor != 1;
        IRResampler resampler;
        auto tails = std::make_shared<PlateTails>();
        std::vector<float> response;
        for (int t = 0; t < IR::numTails; ++t)
        {
            const auto table = IR::tail ((int) choice.baseRate, t);
            response.assign (table.data, table.data + table.length);
            if (choice.convert)
            {
                resampler.changeSampleRate (response, choice.downFactor, choice.upFactor);
                if (twoSteps)
                    resampler.changeSampleRate (response, choice.secondDownFactor, choice.secondUpFactor);
            }
            const auto index = (size_t) t;
            tails->spectra[index].build (headBlockSize, tailBlockSize, response.data(), response.size());
            tails->lengths[index] = response.size();
            tails->longest = std::max (tails->longest, response.size());
        }
        return tails;
    }
} // namespace

std::shared_ptr<const PlateTails> get (double sampleRate, size_t headBlockSize, size_t tailBlockSize)
{
    std::lock_guard<std::mutex> hold (storeLock());
    auto& store = sets();
    for (auto it = store.begin(); it != store.end();)
        it = it->second.expired() ? store.erase (it) : std::next (it);

    auto& entry = store[Key { sampleRate, headBlockSize, tailBlockSize }];
    if (auto existing = entry.lock())
        return existing;

    auto created = build (sampleRate, headBlockSize, tailBlockSize);
    entry = created;
    return created;
}

int liveSets()
{
    std::lock_guard<std::mutex> hold (storeLock());
    int live = 0;
    for (const auto& [key, set] : sets())
        live += set.expired() ? 0 : 1;
    return live;
}

} // namespace QVT::PlateTailStore
