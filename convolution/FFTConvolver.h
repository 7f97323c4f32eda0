#pragma once

#include "AudioFFT.h"
#include "Buffer.h"
#include "ConvolutionKernels.h"
#include "SplitComplex.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{
/** Zero-latency uniformly partitioned convolution (overlap-add in the frequency domain).
    Every call returns as many samples as it receives. The response can be replaced in place
    with update(), keeping the input history, as long as it needs no more partitions than init
    created. */
class FFTConvolver
{
public:
    FFTConvolver();
    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;
    virtual ~FFTConvolver();

    /** Builds the convolver for irLen samples with partitions of blockSize rounded up to a power
        of two. False only for blockSize 0. irLen 0 gives a convolver that outputs silence.
        Allocates. */
    bool init (size_t blockSize, const float* ir, size_t irLen);

    /** Replaces the response without allocating. Returns false and changes nothing when the new
        response needs more partitions than init created. */
    bool update (const float* ir, size_t irLen);

    /** Convolves len samples; input and output must not overlap. Allocates nothing. */
    void process (const float* input, float* output, size_t len);

    /** Frees everything and returns to the constructed state. */
    void reset();

    /** Partition length B (0 when empty). */
    size_t blockSize() const noexcept { return blockLength; }
    /** Partitions in use. */
    size_t segmentCount() const noexcept { return segCount; }
    /** Partitions allocated by init. */
    size_t segmentCapacity() const noexcept { return segments.size(); }

    /** Staged processing of one whole block, for callers that spread a block's work over time.
        Valid only between blocks (no partial block buffered) and with at least one partition.
        beginBlock, any advanceBlock calls, then finishBlock give exactly the floats that
        process (input, output, B) gives; update must not be called in between. The work is
        measured in units (one transform piece: 2, one partition product: 1). Allocates nothing. */
    void beginBlock (const float* input);
    /** Units of one whole block. */
    size_t blockWork() const noexcept;
    /** Works on the started block, in order, until at least `unitsDone` units are done. */
    void advanceBlock (size_t unitsDone);
    /** Does what remains and writes the block's B output samples. */
    void finishBlock (float* output);
    /** Whether the staged path may be used now. */
    bool isBetweenBlocks() const noexcept { return segCount > 0 && inputBufferFill == 0; }

private:
    size_t blockLength = 0;
    size_t segSize = 0;
    size_t segCount = 0;
    size_t complexSize = 0;
    std::vector<std::unique_ptr<SplitComplex>> segments;   // input spectra, a ring written backwards
    std::vector<std::unique_ptr<SplitComplex>> segmentsIR; // response spectra, earliest first
    SampleBuffer fftBuffer;
    audiofft::AudioFFT fft;
    SplitComplex preMultiplied;
    SplitComplex conv;
    SampleBuffer overlap;
    size_t current = 0;
    SampleBuffer inputBuffer;
    size_t inputBufferFill = 0;
    size_t stagedItem = 0;           // staged path: next piece of work
    size_t stagedUnits = 0;          // staged path: units done
    std::vector<const float*> pairs; // scratch for the series kernel: 4 pointers per partition

    void transformInput();
    void accumulateOlderPartitions (size_t first, size_t end);
    void combinePartitionZero();
    void emitStep (float* output, size_t pos, size_t n);
};

} // namespace fftconvolver
