#pragma once
// Stampel: an authentication watermark hidden in the luminance of a still, in
// blocks of 40 x 40 pixels, so that a later change shows block by block.
//
// Pictures are unpadded rows, in the order passed, of width x 3 bytes
// (bitsPerPixel 24; any value other than 8 counts as 24) or width bytes (8).
// Every call allocates and frees its own working memory and keeps no state,
// so calls on different pictures may run on several threads at once.

#if defined(STAMPEL_BUILD)
#define STAMPEL_API __attribute__((visibility("default")))
#else
#define STAMPEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Embeds the watermark in place and returns 1. Returns -1 and leaves the
// picture unchanged when it already carries a watermark (verifier score above
// 0), and 0 for a null picture, a size below 1 or a failed allocation.
STAMPEL_API int DVRWMEmbed(unsigned char* pixels, int height, int width, int bitsPerPixel);

// Checks every 40 x 40 block and returns the score: matching blocks minus
// altered (non-matching) blocks; the counts go to the pointers that are not
// null. With markAltered set, each altered block is marked in place (24 bits:
// first byte 255, the others lowered by 50; 8 bits: 255); otherwise the picture
// is only read. A null picture or a size below 1 scores 0 with no blocks.
STAMPEL_API int DVRWMVerify(unsigned char* pixels, int height, int width, int bitsPerPixel, int markAltered,
                            int* matchingBlocks, int* alteredBlocks);

// As DVRWMVerify without marking, also telling which blocks are altered:
// blockMap receives one byte a block (1 altered, 0 matching), row-major in the
// order of the rows passed, (height / 40) x (width / 40) entries, as far as
// blockMapSize reaches. Returns the score.
STAMPEL_API int DVRWMVerifyBlocks(const unsigned char* pixels, int height, int width, int bitsPerPixel,
                                  unsigned char* blockMap, int blockMapSize);

#ifdef __cplusplus
}

// Kept for callers that expect the library's full export list; nothing uses them.
STAMPEL_API int fnStampel();
extern STAMPEL_API int nStampel;

class STAMPEL_API CStampel {
public:
    CStampel();
    CStampel& operator=(const CStampel& other);
};
#endif
