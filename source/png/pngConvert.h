#pragma once
// The PNG adapter: drives a decode into an output buffer and writes the
// T_IMAGE_HEADER (colour mode 0, 1 or 2) in front of the pixels.
#include <cstdint>

struct T_IMAGE_HEADER;

constexpr uint32_t PNG_OUTPUT_BUFFER_SIZE = 4500000;
constexpr uint32_t PNG_CHUNK_BUFFER_SIZE = 10000000;
constexpr uint32_t PNG_MAX_FILE_SIZE = 1500000;

// The decoder's fixed buffers: the decoded image, and the gathered IDAT data.
extern uint8_t pngOutputBuffer[PNG_OUTPUT_BUFFER_SIZE];
extern uint8_t tempPngChunkBuffer[PNG_CHUNK_BUFFER_SIZE];

// Decodes the PNG file of fileSize bytes at pngFile into outputBuffer (of
// PNG_OUTPUT_BUFFER_SIZE bytes; normally pngOutputBuffer). *decodeState 0 on
// entry: blocking, the whole decode in this call. 1: start a stepwise decode;
// call again while *decodeState is non-zero (one step per call). On return
// *decodeState 0 means finished: the image, or null on failure.
T_IMAGE_HEADER* png_Convert(uint8_t* outputBuffer, const uint8_t* pngFile, uint32_t fileSize,
                            uint16_t* decodeState);
