#pragma once
// Delayed blocks that can be cancelled. The block runs once, on the queue current at the call
// (the main queue on the main thread), after the delay on the process clock.
#include <functional>
#include <memory>

// The cancel token: called with true it cancels, with false it runs the block unless cancelled.
using PerformBlockToken = std::shared_ptr<std::function<void(bool)>>;

// Null (and nothing scheduled) for a null block.
PerformBlockToken performBlock(std::function<void()> block, double delaySeconds);
// A null token does nothing; after the block has run nothing changes.
void cancelBlock(const PerformBlockToken& token);
