/* kefSysLL: the system's low-level helpers as plain C exports: Blowfish,
 * Huffman and run-length coding, byte copies and window-message hooks.
 * Addresses, buffers, function addresses, window handles and tree handles
 * are pointer-sized; lengths are signed 32-bit byte counts. Every buffer
 * belongs to the caller. */
#ifndef KEFSYSLL_KEFSYSLL_H
#define KEFSYSLL_KEFSYSLL_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(KEFSYSLL_BUILDING)
#define KEFSYSLL_API __attribute__((visibility("default")))
#else
#define KEFSYSLL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Blowfish (ECB, big-endian halves, 16 rounds) ---------------------- */

/* A key schedule: P[0..17], then the four S-boxes of 256 words each. */
#define KEFSYSLL_BF_CONTEXT_WORDS 1042

/* Fills the whole context. At most the first 72 key bytes count. Returns 0;
 * -1 for a null or empty key, the context then holding the schedule of no
 * key at all so that it is never left uninitialised. */
KEFSYSLL_API int32_t BFKeyInit(uint32_t* context, const uint8_t* key, int32_t keyLength);

/* Encipher or decipher the whole 8-byte blocks of the buffer in place;
 * trailing bytes stay as they are. */
KEFSYSLL_API uint8_t* BFEnCrypt(const uint32_t* context, uint8_t* buffer, int32_t length);
KEFSYSLL_API int32_t BFEnCryptIGP(const uint32_t* context, uint8_t* buffer, int32_t length);
KEFSYSLL_API uint8_t* BFDeCrypt(const uint32_t* context, uint8_t* buffer, int32_t length);
KEFSYSLL_API int32_t BFDeCryptIGP(const uint32_t* context, uint8_t* buffer, int32_t length);

/* Folds the buffer into its first 8 bytes: block 0 enciphered, then bytes
 * 0 to 6 of every further enciphered block XORed into it. Below 8 bytes the
 * buffer is left unchanged. Returns the buffer. */
KEFSYSLL_API uint8_t* BFHash(const uint32_t* context, uint8_t* buffer, int32_t length);

/* ---- Huffman coding ----------------------------------------------------- */

/* Header: for each byte value its code length (0..20) and the code bits,
 * at most 1,024 bytes. Block: uncompressed length and packed byte count
 * (both 32-bit little-endian), then the packed codes. */
#define KEFSYSLL_HUF_MAX_HEADER 1024
#define KEFSYSLL_HUF_MAX_CODE_BITS 20

/* block must hold 8 + n bytes, header KEFSYSLL_HUF_MAX_HEADER bytes.
 * Returns the block length, 0 for empty input or when a code would need
 * more than 20 bits (nothing written then). */
KEFSYSLL_API int32_t HufCompress(const uint8_t* data, int32_t length, uint8_t* block,
                                 uint8_t* header, int32_t* headerLength);

/* Decodes into at most `capacity` bytes, which must equal the block's own
 * uncompressed length; a 0 byte follows the output when room is left.
 * Returns the bytes decoded, 0 on any fault. */
KEFSYSLL_API int32_t HufDeCompress(const uint8_t* block, uint8_t* output, const uint8_t* header,
                                   int32_t capacity);

/* Writes the header of the data's codes; 0 (nothing written) when a code
 * would need more than 20 bits. */
KEFSYSLL_API int32_t HufCreateHeader(const uint8_t* data, int32_t length, uint8_t* header);

/* The library keeps one header tree at a time: a new one replaces (and
 * frees) the last. Returns 0 for a bad header or when memory runs out. */
KEFSYSLL_API void* HufCreateTreeFromHeader(const uint8_t* header);

/* 1 when `tree` is the live header tree and has been freed, else 0. */
KEFSYSLL_API int32_t HufFreeTree(void* tree);

/* As HufDeCompress with the live header tree; a stale handle gives 0. */
KEFSYSLL_API int32_t HufDecompWithTree(const uint8_t* block, void* tree, uint8_t* output,
                                       int32_t capacity);

/* Codes the data with the header's codes. Returns 0 when a byte of the data
 * has no code. block must hold 8 + ceil(longest code * n / 8) bytes. */
KEFSYSLL_API int32_t HufCompWithHeader(const uint8_t* data, int32_t length, uint8_t* block,
                                       const uint8_t* header);

/* ---- Run-length coding (0xFF count value escapes) ------------------------ */

/* output must hold 3 * length bytes. Returns the bytes written. */
KEFSYSLL_API int32_t RLECompress(const uint8_t* input, int32_t length, uint8_t* output);

/* Returns the bytes written; 0 for a truncated escape or output that would
 * not fit into `capacity`. */
KEFSYSLL_API int32_t RLEDeCompress(const uint8_t* stream, int32_t length, uint8_t* output,
                                   int32_t capacity);

/* ---- Byte functions ------------------------------------------------------- */

/* Copy 1, 2 or 4 bytes from *source to *destination; return the value. */
KEFSYSLL_API uint8_t CopyBytes1(void* const* destination, void* const* source);
KEFSYSLL_API uint16_t CopyBytes2(void* const* destination, void* const* source);
KEFSYSLL_API uint32_t CopyBytes4(void* const* destination, void* const* source);

/* As above, then advance *destination past the bytes written; return
 * destination. */
KEFSYSLL_API void** CopyBytes1i(void** destination, void* const* source);
KEFSYSLL_API void** CopyBytes2i(void** destination, void* const* source);
KEFSYSLL_API void** CopyBytes4i(void** destination, void* const* source);

/* Returns its argument: given a variable's address, that address. */
KEFSYSLL_API intptr_t kefVarAddress(intptr_t value);

/* Calls a function without arguments; 0 for a null address. */
KEFSYSLL_API int32_t CallProcByAddress(int32_t (*procedure)(void));

/* Searches zero-terminated 16-bit strings: the 1-based position of the
 * first match, negated when the match ends the haystack; 0 for no match or
 * an empty needle; -1 for a null haystack. */
KEFSYSLL_API int32_t fInString(const char16_t* haystack, const char16_t* needle);

/* ---- Window functions ------------------------------------------------------ */

/* Window handles are the window core's 32-bit handles (0 = none); message
 * parameters and procedures have the core's pointer-sized types. */
typedef uint32_t kefsysll_hwnd;
typedef intptr_t (*kefsysll_wndproc)(kefsysll_hwnd window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

#define KEFSYSLL_HOOK_SLOTS 300
#define KEFSYSLL_HOOK_ENTRIES 10

/* Redirect `message` of `window`: post `postMessage` (0 = the same) to
 * `target`, or call `procedure` as a window procedure. Return the number of
 * slots never used yet, 0 on failure. */
KEFSYSLL_API int32_t MessageHookWindow(kefsysll_hwnd window, uint32_t message, kefsysll_hwnd target,
                                       uint32_t postMessage);
KEFSYSLL_API int32_t MessageHookFunction(kefsysll_hwnd window, uint32_t message,
                                         kefsysll_wndproc procedure, uint32_t unusedMessage);

/* 1 when the window was hooked and has its own procedure back, else 0. */
KEFSYSLL_API int32_t ResetHook(kefsysll_hwnd window);
/* 1 when at least one entry was removed, else 0. */
KEFSYSLL_API int32_t ResetHookMessage(kefsysll_hwnd window, uint32_t message);
/* The hooked window's previous procedure's result; -1 when not hooked. */
KEFSYSLL_API intptr_t CallOrgWndProc(kefsysll_hwnd window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

/* The first child of `parent` (or down a chain of first children) whose
 * class name is `className`; 0 when none. */
KEFSYSLL_API kefsysll_hwnd GetHwndByClass(kefsysll_hwnd parent, const char* className);

/* Folder dialog; both path buffers hold 250 bytes and the result is always
 * terminated. 0 chosen, 1 cancelled, 2 no dialog available. */
KEFSYSLL_API int32_t BrowseFolders(const char* title, intptr_t unused, const char* defaultPath,
                                   char* resultPath, kefsysll_hwnd owner);

#ifdef __cplusplus
}
#endif

#endif
