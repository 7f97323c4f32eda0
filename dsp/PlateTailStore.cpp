#include "PlateTailStore.h"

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

// The early reflections followed by the tail: their full linear convolution.
std::vector<float> inSeries (const std::vector<float>& early, const std::vector<float>& tail)
{
    std::vector<float> input (tail.size() + early.size() - 1, 0.0f), output (input.size());
    std::copy (tail.begin(), tail.end(), input.begin());
    fftconvolver::UniformConvolver convolver;
    convolver.init (4096, early.data(), early.size());
    convolver.process (input.data(), output.data(), input.size());
    return output;
}

std::shared_ptr<const PlateTails> build (double sampleRate, size_t headBlockSize, size_t tailBlockSize)
{
    const auto choice = chooseStoredRate (sampleRate);
    const int baseRate = (int)choice.baseRate;
    IRResampler resampler;
    const std::vector<float> early[2] = {atHostRate (IR::earlyReflections (baseRate, 0), choice, resampler),
                                         atHostRate (IR::earlyReflections (baseRate, 1), choice, resampler)};

    auto tails = std::make_shared<PlateTails>();
    for (int t = 0; t < IR::numTails; ++t)
    {
        const auto index = (size_t)t;
        const auto tail = atHostRate (IR::tail (baseRate, t), choice, resampler);
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto response = inSeries (early[ch], tail);
            tails->spectra[index][ch].build (headBlockSize, tailBlockSize, response.data(), response.size());
            tails->longestResponse = std::max (tails->longestResponse, response.size());
        }
        tails->lengths[index] = tail.size();
        tails->longest = std::max (tails->longest, tail.size());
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

    auto& entry = store[Key{sampleRate, headBlockSize, tailBlockSize}];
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
