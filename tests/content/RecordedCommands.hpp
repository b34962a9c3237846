#pragma once

// A stand-in for a command buffer in the recording state: this test executable defines the
// drawing commands the scene's draw operations record (pipeline and descriptor binds, pushes,
// buffer binds and draws), so that what they record into the stand-in handle is kept in a log
// instead of reaching the driver. Any other command buffer handed to them fails the test, except
// in an executable built with ZT_RECORD_REAL_COMMAND_BUFFERS (the application's real frames):
// there a command into a real command buffer is kept in the log with its buffer and handed on
// to the driver.

#include <vulkan/vulkan.h>

#include <cstdint>
#include <vector>

namespace ZetorvinTest
{

enum class Recorded
{
    BindPipeline,
    BindDescriptorSets,
    PushConstants,
    BindVertexBuffers,
    BindIndexBuffer,
    Draw,
    DrawIndexed,
};

struct RecordedCommand
{
    explicit RecordedCommand(Recorded kind) : kind(kind) {}

    Recorded kind;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;     // BindPipeline
    VkPipelineLayout layout = VK_NULL_HANDLE; // BindDescriptorSets, PushConstants
    VkShaderStageFlags stages = 0;            // PushConstants
    std::vector<uint8_t> bytes;               // PushConstants, from `offset`
    uint32_t offset = 0;                      // PushConstants; 0 for the scene's draws
    uint32_t count = 0;                       // Draw: vertices; DrawIndexed: indices
    uint32_t instances = 0;                   // Draw, DrawIndexed
};

// The handle to record into; never a real command buffer.
VkCommandBuffer RecordingCommandBuffer();
// What was recorded into it since the last Clear.
const std::vector<RecordedCommand>& RecordedCommands();
void ClearRecordedCommands();
// The recorded commands of one kind, in order.
std::vector<RecordedCommand> RecordedOf(Recorded kind);
// The recorded commands of one command buffer, in order.
std::vector<RecordedCommand> RecordedInto(VkCommandBuffer commandBuffer);

} // namespace ZetorvinTest
