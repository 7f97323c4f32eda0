/*
 * Caches the plate's converted and transformed responses per host rate and convolver layout,
 * holding only weak references, so a set lives exactly as long as some engine holds its shared
 * pointer. get drops expired entries, then either returns the live set for the key or builds one
 * while still holding the lock, so concurrent callers asking for the same set wait and share a
 * single build. build picks a stored rate, resamples both early-reflection channels and every tail
 * to the host rate, and partitions them into spectra.
 */
#include "PlateTailStore.h"

#include "PartitionModel.h"

#include "ir/IRResampler.h"
#include "ir/StoredRateChoice.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace QVT::PlateTailStore
{
namespace
{
using Key = std::tuple<double, size_t, size_t, size_t>;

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

// The stored response at the host rate. Rates that no small fraction matches take a second,
// fine conversion step.
std::vector<float> atHostRate (IR::Table table, const StoredRateChoice& choice, IRResampler& resampler)
{
    std::vector<float> response (table.data, table.data + table.length);
    if (!choice.convert)
        return response;
    resampler.changeSampleRate (response, choice.downFactor, choice.upFactor);
    if (choice.secondDownFactor != 1 || choice.secondUpFactor != 1)
        resampler.changeSampleRate (response, choice.secondDownFactor, choice.secondUpFactor);
    return response;
}

std::shared_ptr<const PlateTails> build (double sampleRate, size_t headBlockSize, size_t tailBlockSize,
                                         size_t frontBlocks)
{
    const auto choice = chooseStoredRate (sampleRate);
    const int baseRate = (int)choice.baseRate;
    IRResampler resampler;
    const std::vector<float> early[2] = {atHostRate (IR::earlyReflections (baseRate, 0), choice, resampler),
                                         atHostRate (IR::earlyReflections (baseRate, 1), choice, resampler)};

    auto tails = std::make_shared<PlateTails>();
    tails->earlyLength = std::max (early[0].size(), early[1].size());
    // The early reflections get their own late block size, derived from the head block and the
    // longer channel's length rather than from tailBlockSize; both channels share it.
    tails->earlyBlockSize = fftconvolver::PartitionModel::bestLateBlock (headBlockSize, tails->earlyLength);
    for (size_t ch = 0; ch < 2; ++ch)
        tails->early[ch].build (headBlockSize, tails->earlyBlockSize, early[ch].data(), early[ch].size());
    for (int t = 0; t < IR::numTails; ++t)
    {
        const auto index = (size_t)t;
        const auto tail = atHostRate (IR::tail (baseRate, t), choice, resampler);
        tails->spectra[index].build (headBlockSize, tailBlockSize, tail.data(), tail.size(), frontBlocks);
        tails->lengths[index] = tail.size();
        tails->longest = std::max (tails->longest, tail.size());
    }
    return tails;
}
} // namespace

std::shared_ptr<const PlateTails> get (double sampleRate, size_t headBlockSize, size_t tailBlockSize,
                                       size_t frontBlocks)
{
    std::lock_guard<std::mutex> hold (storeLock());
    auto& store = sets();
    // Dropping expired entries on each call keeps the map from growing with keys whose sets have
    // been released.
    for (auto it = store.begin(); it != store.end();)
        it = it->second.expired() ? store.erase (it) : std::next (it);

    // A new key inserts an empty weak pointer, whose lock yields null, which sends control on to
    // build.
    auto& entry = store[Key{sampleRate, headBlockSize, tailBlockSize, frontBlocks}];
    if (auto existing = entry.lock())
        return existing;

    // Building under the lock makes every other caller, for any key, wait until this set is ready.
    auto created = build (sampleRate, headBlockSize, tailBlockSize, frontBlocks);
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
