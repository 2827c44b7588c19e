; GMHOST.COM: a DOS host for GM720.DRV, for testing the image under a real DOS.
;
; It does what a CAD host does, through DOS's own services only: it shrinks its own block,
; reads GM720.DRV with DOS file calls, parses the MZ header, allocates a block, copies the
; load module and applies the fix-ups, performs the load handshake with each signature, and
; then makes the calls of a compiled call table (gm720-dos-calls writes it from a call
; script) through the EntryTable. Around every call it checks what a host relies on:
;   - the full EBX, ECX, ESI, EDI, EBP, and DS, FS, GS, SS:ESP, come back as they went in
;     (DriverInit: EBP, DS and SS:ESP); the host loads them with fresh random values first;
;   - the direction flag comes back clear when it went in clear (every fourth call goes in
;     with it set, as a careless host leaves it), and interrupts come back enabled;
;   - the interrupt vector table and this program's own code bytes are unchanged;
;   - DOS's chain of memory control blocks is intact.
; At the end it writes the dump port, the window at A000 and the ScratchBuffer to files,
; closes graphics, frees the buffers and unloads, and then checks that DOS's chain holds
; exactly the blocks it held before the image was loaded.
;
;   GMHOST [TABLE] [/K]     TABLE defaults to CALLS.TBL; /K waits for a key before closing
;
; Files written in the current directory:
;   RESULTS.TXT  a layout line (where this DOS put the blocks), then one line a call: AX, DX
;                and the out cells (formats at table_call and table_init)
;   LOG.TXT      the handshake's findings, "FAIL ..." at the first broken check, "OK" at the end
;   WINDOW.BIN   the 64 KB at A000:0000 after the last call of the table
;   SCRATCH.BIN  the 16 KB ScratchBuffer after the last call, when one is allocated
; The driver's sign-on notice goes to standard output, as DOS prints it.

        cpu     386
        bits    16
        org     0x100

DUMP_PORT       equ 0x3A0       ; the test port of gm720-dosbox's [gmaster] section
SHRINK_ROOM     equ 0x100       ; the image block is this much larger than asked, so a shrink shows
MAX_CHAIN       equ 96
ENTRY_COUNT     equ 52

; check masks
CHK_FULL        equ 1           ; every register a host keeps (entries)
CHK_INIT        equ 0           ; EBP, DS and SS:ESP only (DriverInit)

start:
        mov     sp, stack_top
        ; Our own block: the program and its stack, nothing more.
        mov     bx, program_end + 15
        shr     bx, 4
        mov     ah, 0x4A
        int     0x21
        jc      fail_shrink_own

        call    parse_command_line
        mov     dx, log_name
        call    create_file
        mov     [log_handle], ax
        mov     dx, results_name
        call    create_file
        mov     [results_handle], ax

        call    load_table
        call    allocate_host_block
        call    snapshot_chain          ; before the image: what must be left at the end
        call    load_image
        ; What must not change across any call.
        call    snapshot_ivt_and_code

        call    handshake
        call    write_layout

        call    run_table
        call    log_chain

        ; After the last call: the dump port, the window and the ScratchBuffer.
        mov     dx, DUMP_PORT
        mov     al, 1
        out     dx, al
        call    write_window
        call    write_scratch
        cmp     byte [wait_key], 0
        je      .closing
        xor     ah, ah
        int     0x16
.closing:
        call    closing_checks
        mov     si, msg_ok
        call    log_text
        call    log_slots
        mov     ax, 0x4C00
        int     0x21

fail_shrink_own:
        mov     dx, msg_dollar_shrink
        mov     ah, 0x09
        int     0x21
        mov     ax, 0x4C01
        int     0x21

; ---------------------------------------------------------------------------------------
; Command line: the first word is the table's name, /K asks for a key before closing.
parse_command_line:
        mov     si, 0x81
        mov     di, table_name
        xor     cx, cx
        mov     cl, [0x80]
        mov     bx, si
        add     bx, cx                  ; end of the tail
.next:
        cmp     si, bx
        jae     .done
        lodsb
        cmp     al, ' '
        je      .next
        cmp     al, 9
        je      .next
        cmp     al, '/'
        jne     .word
        cmp     si, bx
        jae     .done
        lodsb
        or      al, 0x20
        cmp     al, 'k'
        jne     .next
        mov     byte [wait_key], 1
        jmp     .next
.word:
        cmp     byte [have_name], 0
        jne     .skip
        mov     byte [have_name], 1
.copy:
        stosb
        cmp     si, bx
        jae     .end_word
        lodsb
        cmp     al, ' '
        je      .end_word
        cmp     al, '/'
        je      .end_word_back
        cmp     di, table_name + 63
        jb      .copy
.end_word_back:
        dec     si
.end_word:
        mov     byte [di], 0
        jmp     .next
.skip:
        cmp     si, bx
        jae     .done
        lodsb
        cmp     al, ' '
        jne     .skip
        jmp     .next
.done:
        cmp     byte [have_name], 0
        jne     .ret
        mov     si, default_table
        mov     di, table_name
.dflt:
        lodsb
        stosb
        or      al, al
        jnz     .dflt
.ret:
        ret

; ---------------------------------------------------------------------------------------
; Files.

; DX = name. Returns AX = handle; fails the run otherwise.
create_file:
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        jc      .fail
        ret
.fail:
        mov     dx, msg_dollar_create
        mov     ah, 0x09
        int     0x21
        mov     ax, 0x4C01
        int     0x21

; BX = handle, DS:DX = data, CX = bytes. Fails the run when DOS writes less.
write_handle:
        mov     ah, 0x40
        int     0x21
        jc      .fail
        cmp     ax, cx
        jne     .fail
        ret
.fail:
        mov     si, msg_write
        jmp     fail

; DX = name. Writes a new file of BP pieces of CX bytes each, from ES:0 on, ES advancing by
; CX / 16 paragraphs a piece (a 64 KB window takes two pieces: DOS writes at most 0xFFFF).
write_memory_file:
        push    es
        push    cx
        call    create_file
        mov     bx, ax
        pop     cx
        pop     es
.piece:
        push    ds
        push    es
        pop     ds
        xor     dx, dx
        mov     ah, 0x40
        int     0x21
        pop     ds
        jc      .fail
        cmp     ax, cx
        jne     .fail
        mov     ax, es
        mov     dx, cx
        shr     dx, 4
        add     ax, dx
        mov     es, ax
        dec     bp
        jnz     .piece
        mov     ah, 0x3E
        int     0x21
        push    cs
        pop     es
        ret
.fail:
        push    cs
        pop     es
        mov     si, msg_write
        jmp     fail

; The call table, into a block of its own.
load_table:
        mov     dx, table_name
        mov     ax, 0x3D00
        int     0x21
        mov     si, msg_table_open
        jc      fail
        mov     bx, ax
        mov     ax, 0x4202              ; size: seek to the end
        xor     cx, cx
        xor     dx, dx
        int     0x21
        or      dx, dx
        mov     si, msg_table_size
        jnz     fail
        cmp     ax, 0xFFF0
        ja      fail
        mov     [table_bytes], ax
        push    ax
        mov     ax, 0x4200
        xor     cx, cx
        xor     dx, dx
        int     0x21
        pop     ax
        push    bx
        add     ax, 15
        shr     ax, 4
        mov     bx, ax
        mov     ah, 0x48
        int     0x21
        mov     si, msg_alloc
        jc      fail
        mov     [table_seg], ax
        pop     bx
        mov     cx, [table_bytes]
        push    ds
        mov     ds, ax
        xor     dx, dx
        mov     ah, 0x3F
        int     0x21
        pop     ds
        mov     si, msg_table_read
        jc      fail
        cmp     ax, [table_bytes]
        jne     fail
        mov     ah, 0x3E
        int     0x21
        mov     es, [table_seg]
        mov     si, msg_table_magic
        cmp     dword [es:0], 'GMTB'
        jne     fail
        cmp     word [es:4], 1
        jne     fail
        mov     ax, [es:6]
        mov     [host_paragraphs], ax
        mov     ax, [es:8]
        mov     [record_count], ax
        push    cs
        pop     es
        ret

; The host's own data block: the LoadRecord at 0, each call's data from 0x10. Zeroed.
allocate_host_block:
        mov     bx, [host_paragraphs]
        mov     ah, 0x48
        int     0x21
        mov     si, msg_alloc
        jc      fail
        mov     [host_seg], ax
        mov     es, ax
        xor     di, di
        mov     cx, [host_paragraphs]
        shl     cx, 3                   ; words
        xor     ax, ax
        rep     stosw
        push    cs
        pop     es
        ret

; ---------------------------------------------------------------------------------------
; Loading GM720.DRV: the MZ header, the load module into a block, the fix-ups.
load_image:
        mov     dx, image_name
        mov     ax, 0x3D00
        int     0x21
        mov     si, msg_image_open
        jc      fail
        mov     [image_handle], ax
        mov     bx, ax
        mov     dx, mz_header
        mov     cx, 0x1C
        mov     ah, 0x3F
        int     0x21
        mov     si, msg_image_header
        jc      fail
        cmp     ax, 0x1C
        jne     fail
        cmp     word [mz_header], 'MZ'
        jne     fail
        ; Load module bytes: the file's bytes less the header's.
        mov     ax, [mz_header + 4]     ; pages of 512
        mov     dx, [mz_header + 2]     ; bytes in the last page (0 = whole)
        or      dx, dx
        jz      .whole
        dec     ax
.whole:
        mov     cx, 512
        push    dx
        mul     cx                      ; DX:AX = full pages' bytes
        pop     cx
        add     ax, cx
        adc     dx, 0
        mov     cx, [mz_header + 8]     ; header paragraphs
        shl     cx, 4
        sub     ax, cx
        sbb     dx, 0
        mov     si, msg_image_size
        or      dx, dx
        jnz     fail
        mov     [load_bytes], ax
        add     ax, 15
        shr     ax, 4
        add     ax, [mz_header + 0x0A]  ; extra paragraphs needed
        mov     [resident_expected], ax
        ; A block larger than the header asks, so that the shrink shows.
        add     ax, SHRINK_ROOM
        mov     [image_paragraphs], ax
        mov     bx, ax
        mov     ah, 0x48
        int     0x21
        mov     si, msg_alloc
        jc      fail
        mov     [image_seg], ax
        ; The relocation table.
        mov     cx, [mz_header + 6]
        mov     si, msg_image_relocs
        cmp     cx, 16
        ja      fail
        mov     [reloc_count], cx
        mov     bx, [image_handle]
        mov     dx, [mz_header + 0x18]
        xor     cx, cx
        mov     ax, 0x4200
        int     0x21
        mov     cx, [reloc_count]
        shl     cx, 2
        mov     dx, relocs
        mov     ah, 0x3F
        int     0x21
        jc      fail
        cmp     ax, cx
        jne     fail
        ; The load module, straight into the block.
        mov     dx, [mz_header + 8]
        shl     dx, 4
        xor     cx, cx
        mov     ax, 0x4200
        int     0x21
        mov     cx, [load_bytes]
        push    ds
        mov     ds, [image_seg]
        xor     dx, dx
        mov     ah, 0x3F
        int     0x21
        pop     ds
        mov     si, msg_image_read
        jc      fail
        cmp     ax, [load_bytes]
        jne     fail
        mov     ah, 0x3E
        int     0x21
        ; Each fix-up adds the load segment to the word at (segment:offset) of the module.
        mov     cx, [reloc_count]
        mov     si, relocs
        jcxz    .fixed
.fixup:
        mov     di, [si]
        mov     ax, [si + 2]
        add     ax, [image_seg]
        mov     es, ax
        mov     ax, [image_seg]
        add     [es:di], ax
        add     si, 4
        loop    .fixup
.fixed:
        push    cs
        pop     es
        ret

; ---------------------------------------------------------------------------------------
; The load handshake with each signature, then the block shrunk to the resident size.
handshake:
        mov     ax, 0xA55A
        call    init_call
        call    check_init_common
        mov     si, msg_colorcount
        cmp     word [es:8], 4
        jne     fail
        mov     ax, [image_paragraphs]  ; 0xA55A: the block keeps its size
        mov     si, msg_block_kept
        call    check_image_block
        mov     si, msg_init_a55a
        call    log_text

        mov     ax, 0xA55B
        call    init_call
        call    check_init_common
        mov     si, msg_colorcount
        cmp     word [es:8], 4
        jne     fail
        mov     ax, [resident_expected]
        mov     si, msg_block_shrunk
        call    check_image_block
        mov     si, msg_init_a55b
        call    log_text

        mov     ax, 0x0000
        call    init_call
        call    check_init_common
        mov     si, msg_offset8
        cmp     word [es:8], 0xCCCC     ; no colorCount for a host without the field
        jne     fail
        mov     ax, [resident_expected]
        mov     si, msg_block_shrunk
        call    check_image_block
        mov     si, msg_init_0000
        call    log_text

        ; As a host does: keep the resident paragraphs DriverInit asked for.
        mov     es, [image_seg]
        mov     bx, [resident_expected]
        mov     ah, 0x4A
        int     0x21
        push    cs
        pop     es
        mov     si, msg_shrink
        jc      fail
        ret

; AX = signature. Writes the LoadRecord (the first six bytes 0xCC, the signature, 0xCCCC at
; offset 8) and far-calls image offset 0 with its far pointer. Returns ES = host block.
init_call:
        mov     es, [host_seg]
        mov     dword [es:0], 0xCCCCCCCC
        mov     word [es:4], 0xCCCC
        mov     [es:6], ax
        mov     word [es:8], 0xCCCC
        jmp     init_call_at_record

; ES = host block with the record written.
init_call_at_record:
        push    cs
        pop     es
        mov     ax, [host_seg]
        mov     [args], ax              ; the segment first, so that the offset lies lower
        mov     word [args + 2], 0
        mov     byte [arg_count], 2
        mov     word [target], 0
        mov     ax, [image_seg]
        mov     [target + 2], ax
        mov     byte [check_mask], CHK_INIT
        call    far_call
        mov     es, [host_seg]
        mov     eax, [es:2]             ; where the entries are, as DriverInit said
        mov     [entry_table], eax
        ret

; After DriverInit: AX = R, interfaceCode 13, entryTable = image:0073, signature kept.
check_init_common:
        mov     si, msg_resident
        mov     ax, [r_eax]
        cmp     ax, [resident_expected]
        jne     fail
        mov     si, msg_interface
        cmp     word [es:0], 13
        jne     fail
        mov     si, msg_entry_table
        cmp     word [es:2], 0x0073
        jne     fail
        mov     ax, [image_seg]
        cmp     [es:4], ax
        jne     fail
        ret

; AX = the paragraphs the image block must have; SI = the message if not.
check_image_block:
        push    es
        mov     bx, [image_seg]
        dec     bx
        mov     es, bx
        cmp     [es:3], ax
        pop     es
        jne     fail
        ret

; "layout HOST IMAGE TOP R": where this DOS put things, for the comparison's normalisation.
write_layout:
        call    walk_chain
        mov     di, line
        mov     si, txt_layout
        call    put_text
        mov     ax, [host_seg]
        call    put_hex4
        call    put_space
        mov     ax, [image_seg]
        call    put_hex4
        call    put_space
        mov     ax, [chain_top]
        call    put_hex4
        call    put_space
        mov     ax, [resident_expected]
        call    put_hex4
        jmp     put_result_line

; ---------------------------------------------------------------------------------------
; The table's records.
;   header: "GMTB", u16 version 1, u16 host paragraphs, u16 records, u16 reserved
;   record: u8 kind, u16 line, then
;     1 call:        u8 slot, u16 bytes to clear from 0x10, u8 items, items, u8 words, words
;                    item: u16 offset, u16 bytes, u8 out (1: fill 0xCC; 0: the bytes follow)
;                    word: u8 kind (0 as written, 1 + host segment, 2 + image segment,
;                          3 top of DOS memory less the value), u16 value
;     2 DriverInit:  u16 signature, u16 offset 8
;     3 @bios-mode:  u8 mode, u8 page
;     4 @largest-free: u16 paragraphs
run_table:
        mov     word [table_pos], 12
        mov     word [record_index], 0
.next:
        mov     ax, [record_index]
        cmp     ax, [record_count]
        jae     .done
        mov     es, [table_seg]
        mov     si, [table_pos]
        mov     al, [es:si]
        mov     bx, [es:si + 1]
        mov     [record_line], bx
        add     si, 3
        mov     [table_pos], si
        cmp     al, 1
        je      .call
        cmp     al, 2
        je      .init
        cmp     al, 3
        je      .bios
        cmp     al, 4
        je      .largest
        mov     si, msg_table_kind
        jmp     fail
.call:
        call    table_call
        jmp     .advance
.init:
        call    table_init
        jmp     .advance
.bios:
        mov     al, [es:si]
        mov     bl, [es:si + 1]
        add     word [table_pos], 2
        push    cs
        pop     es
        push    bx
        xor     ah, ah
        int     0x10
        pop     ax
        mov     ah, 0x05
        int     0x10
        jmp     .advance
.largest:
        mov     ax, [es:si]
        add     word [table_pos], 2
        push    cs
        pop     es
        call    largest_free
.advance:
        push    cs
        pop     es
        inc     word [record_index]
        jmp     .next
.done:
        push    cs
        pop     es
        ret

; ES:SI at the call's slot byte.
table_call:
        xor     ax, ax
        mov     al, [es:si]
        mov     [call_slot], ax
        mov     bx, ax                  ; this slot has been called
        shr     bx, 3
        mov     cl, al
        and     cl, 7
        mov     dl, 1
        shl     dl, cl
        or      [slots_called + bx], dl
        ; The previous call's extent is cleared first.
        mov     cx, [es:si + 1]
        push    es
        push    si
        mov     es, [host_seg]
        mov     di, 0x10
        xor     al, al
        rep     stosb
        pop     si
        pop     es
        mov     cl, [es:si + 3]
        mov     [item_count], cl
        add     si, 4
        mov     byte [out_count], 0
        ; Items: data copied, out cells filled with 0xCC and remembered.
.item:
        cmp     byte [item_count], 0
        je      .words
        dec     byte [item_count]
        mov     di, [es:si]             ; offset in the host block
        mov     cx, [es:si + 2]
        mov     al, [es:si + 4]
        add     si, 5
        or      al, al
        jz      .data
        xor     bx, bx
        mov     bl, [out_count]
        shl     bx, 2
        mov     [outs + bx], di
        mov     [outs + bx + 2], cx
        inc     byte [out_count]
        push    es
        mov     es, [host_seg]
        mov     al, 0xCC
        rep     stosb
        pop     es
        jmp     .item
.data:
        push    ds
        push    es
        push    es
        pop     ds
        mov     es, [cs:host_seg]
        rep     movsb
        pop     es
        pop     ds
        jmp     .item
.words:
        xor     cx, cx
        mov     cl, [es:si]
        inc     si
        mov     [arg_count], cl
        mov     di, args
        jcxz    .pushed
.word:
        mov     al, [es:si]
        mov     bx, [es:si + 1]
        add     si, 3
        cmp     al, 1
        jne     .not_host
        add     bx, [host_seg]
        jmp     .store
.not_host:
        cmp     al, 2
        jne     .not_image
        add     bx, [image_seg]
        jmp     .store
.not_image:
        cmp     al, 3
        jne     .store
        mov     ax, [chain_top]
        sub     ax, bx
        mov     bx, ax
.store:
        mov     [di], bx
        add     di, 2
        loop    .word
.pushed:
        mov     [table_pos], si
        push    cs
        pop     es
        ; The entry's far address, from the EntryTable DriverInit pointed to.
        mov     bx, [entry_table]
        mov     ax, [entry_table + 2]
        mov     [target + 2], ax
        mov     es, ax
        mov     ax, [call_slot]
        shl     ax, 1
        add     bx, ax
        mov     ax, [es:bx]
        mov     [target], ax
        push    cs
        pop     es
        mov     byte [check_mask], CHK_FULL
        call    far_call
        call    walk_chain
        ; "C INDEX SLOT AX DX OUT..." with each out cell's bytes in hex.
        mov     di, line
        mov     al, 'C'
        stosb
        call    put_space
        mov     ax, [record_index]
        call    put_hex4
        call    put_space
        mov     ax, [call_slot]
        call    put_hex2
        call    put_space
        mov     ax, [r_eax]
        call    put_hex4
        call    put_space
        mov     ax, [r_edx]
        call    put_hex4
        xor     bx, bx
.out:
        cmp     bl, [out_count]
        jae     .line
        push    bx
        shl     bx, 2
        mov     si, [outs + bx]
        mov     cx, [outs + bx + 2]
        call    put_space
        push    ds
        mov     ds, [cs:host_seg]
.out_byte:
        lodsb
        call    put_hex2
        loop    .out_byte
        pop     ds
        pop     bx
        inc     bx
        jmp     .out
.line:
        jmp     put_result_line

; A DriverInit of the script: "I INDEX AX RECORD", the record's ten bytes in hex.
table_init:
        mov     ax, [es:si]
        mov     bx, [es:si + 2]
        add     word [table_pos], 4
        push    cs
        pop     es
        mov     es, [host_seg]
        mov     dword [es:0], 0xCCCCCCCC
        mov     word [es:4], 0xCCCC
        mov     [es:6], ax
        mov     [es:8], bx
        call    init_call_at_record
        call    check_init_common       ; AX = R and the record's fixed fields
        push    cs
        pop     es
        call    walk_chain
        mov     di, line
        mov     al, 'I'
        stosb
        call    put_space
        mov     ax, [record_index]
        call    put_hex4
        call    put_space
        mov     ax, [r_eax]
        call    put_hex4
        call    put_space
        push    ds
        mov     ds, [cs:host_seg]
        xor     si, si
        mov     cx, 10
.byte:
        lodsb
        call    put_hex2
        loop    .byte
        pop     ds
        jmp     put_result_line

; @largest-free N (AX): a host filler block at the bottom of the largest free block leaves
; exactly N paragraphs free above it. DOS places first fit, so the free blocks below the
; largest are held for the moment and given back afterwards, as the harness does.
largest_free:
        mov     [lf_wanted], ax
        call    snapshot_merged         ; merged chain into merged_*
        ; The largest free block, and no other free block larger than N.
        xor     bx, bx
        mov     word [lf_index], 0xFFFF
        mov     word [lf_size], 0
        xor     cx, cx
.find:
        cmp     cx, [merged_count]
        jae     .found
        mov     bx, cx
        imul    bx, bx, 6
        cmp     word [merged + bx + 4], 0
        jne     .find_next
        mov     ax, [merged + bx + 2]
        cmp     ax, [lf_size]
        jbe     .find_next
        mov     [lf_size], ax
        mov     [lf_index], cx
.find_next:
        inc     cx
        jmp     .find
.found:
        mov     si, msg_largest
        mov     ax, [lf_wanted]
        cmp     ax, [lf_size]
        jae     fail
        ; Hold every free block below the largest.
        mov     word [held_count], 0
        xor     cx, cx
.hold:
        cmp     cx, [lf_index]
        jae     .filler
        mov     bx, cx
        imul    bx, bx, 6
        cmp     word [merged + bx + 4], 0
        jne     .hold_next
        push    cx
        mov     ax, [merged + bx + 2]
        cmp     ax, [lf_wanted]
        mov     si, msg_largest
        ja      fail
        mov     bx, ax
        mov     ah, 0x48
        int     0x21
        jc      fail
        mov     bx, [held_count]
        shl     bx, 1
        mov     [held + bx], ax
        inc     word [held_count]
        pop     cx
.hold_next:
        inc     cx
        jmp     .hold
.filler:
        mov     bx, [lf_size]
        sub     bx, [lf_wanted]
        dec     bx
        mov     ah, 0x48
        int     0x21
        mov     si, msg_largest
        jc      fail
        mov     bx, [lf_index]
        imul    bx, bx, 6
        cmp     ax, [merged + bx]
        jne     fail
        mov     bx, [filler_count]      ; it stays until the end, as the harness's does
        shl     bx, 1
        mov     [fillers + bx], ax
        inc     word [filler_count]
        inc     word [owned_expected]
        mov     cx, [held_count]
        mov     si, held
        jcxz    .done
.give_back:
        mov     ax, [si]
        mov     es, ax
        mov     ah, 0x49
        int     0x21
        add     si, 2
        loop    .give_back
.done:
        push    cs
        pop     es
        ret

; ---------------------------------------------------------------------------------------
; The far call with its checks. In: target (far), args/arg_count (leftmost first, as
; pushed), check_mask. Out: r_eax, r_edx.
far_call:
        ; Fresh random values in everything the host keeps, upper halves included.
        call    random
        mov     [e_ebx], eax
        call    random
        mov     [e_ecx], eax
        call    random
        mov     [e_esi], eax
        call    random
        mov     [e_edi], eax
        call    random
        mov     [e_ebp], eax
        call    random
        mov     [e_ds], ax
        shr     eax, 16
        mov     [e_fs], ax
        call    random
        mov     [e_gs], ax
        shr     eax, 16
        mov     [e_es], ax
        call    random
        and     eax, 0xFFFF0000
        mov     [e_esp_high], eax
        inc     word [call_number]
        mov     byte [e_df], 0
        test    word [call_number], 3
        jnz     .df_clear
        mov     byte [e_df], 1
.df_clear:
        ; The stack: ESP's upper half as a careless 386 host leaves it.
        mov     eax, esp
        and     eax, 0x0000FFFF
        or      eax, [e_esp_high]
        mov     esp, eax
        mov     [e_esp], esp
        xor     cx, cx
        mov     cl, [arg_count]
        mov     si, args
        jcxz    .loaded
.push:
        push    word [si]
        add     si, 2
        loop    .push
.loaded:
        call    random
        mov     edx, eax
        call    random
        push    eax
        mov     ebx, [e_ebx]
        mov     ecx, [e_ecx]
        mov     esi, [e_esi]
        mov     edi, [e_edi]
        mov     ebp, [e_ebp]
        mov     fs, [e_fs]
        mov     gs, [e_gs]
        mov     es, [e_es]
        sti
        cld
        cmp     byte [e_df], 0
        je      .go
        std
.go:
        pop     eax
        mov     ds, [cs:e_ds]
        call    far [cs:target]
        mov     [cs:r_eax], eax
        mov     [cs:r_edx], edx
        mov     [cs:r_ebx], ebx
        mov     [cs:r_ecx], ecx
        mov     [cs:r_esi], esi
        mov     [cs:r_edi], edi
        mov     [cs:r_ebp], ebp
        mov     [cs:r_ds], ds
        mov     [cs:r_fs], fs
        mov     [cs:r_gs], gs
        mov     [cs:r_ss], ss
        mov     [cs:r_esp], esp
        ; The stack must be ours before anything is pushed.
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        mov     si, msg_ss
        cmp     [r_ss], ax
        jne     .bad_stack
        mov     si, msg_esp
        mov     eax, [r_esp]
        cmp     eax, [e_esp]
        jne     .bad_stack
        pushfd
        pop     dword [r_flags]
        cld
        and     esp, 0x0000FFFF
        ; EBP and DS always; the rest for the entries.
        mov     si, msg_ebp
        mov     eax, [r_ebp]
        cmp     eax, [e_ebp]
        jne     fail_call
        mov     si, msg_ds
        mov     ax, [r_ds]
        cmp     ax, [e_ds]
        jne     fail_call
        cmp     byte [check_mask], CHK_FULL
        jne     .common
        mov     si, msg_ebx
        mov     eax, [r_ebx]
        cmp     eax, [e_ebx]
        jne     fail_call
        mov     si, msg_ecx
        mov     eax, [r_ecx]
        cmp     eax, [e_ecx]
        jne     fail_call
        mov     si, msg_esi
        mov     eax, [r_esi]
        cmp     eax, [e_esi]
        jne     fail_call
        mov     si, msg_edi
        mov     eax, [r_edi]
        cmp     eax, [e_edi]
        jne     fail_call
        mov     si, msg_fs
        mov     ax, [r_fs]
        cmp     ax, [e_fs]
        jne     fail_call
        mov     si, msg_gs
        mov     ax, [r_gs]
        cmp     ax, [e_gs]
        jne     fail_call
        ; Interrupts come back enabled; a clear direction flag comes back clear.
        mov     si, msg_if
        test    word [r_flags], 0x0200
        jz      fail_call
        mov     si, msg_df
        cmp     byte [e_df], 0
        jne     .common
        test    word [r_flags], 0x0400
        jnz     fail_call
.common:
        call    check_ivt_and_code
        ret
.bad_stack:
        mov     ax, cs
        mov     ss, ax
        mov     esp, [e_esp]
        and     esp, 0x0000FFFF
        jmp     fail_call

; xorshift32: EAX = the next value.
random:
        mov     eax, [seed]
        mov     edx, eax
        shl     edx, 13
        xor     eax, edx
        mov     edx, eax
        shr     edx, 17
        xor     eax, edx
        mov     edx, eax
        shl     edx, 5
        xor     eax, edx
        mov     [seed], eax
        ret

; ---------------------------------------------------------------------------------------
; What must not change: the interrupt vectors and this program's code.
snapshot_ivt_and_code:
        push    ds
        xor     si, si
        mov     ds, si
        mov     di, ivt_copy
        mov     cx, 256
        rep     movsd
        pop     ds
        mov     si, start
        mov     di, code_copy
        mov     cx, code_end - start
        rep     movsb
        ret

check_ivt_and_code:
        push    ds
        xor     si, si
        mov     ds, si
        mov     di, ivt_copy
        mov     cx, 256
        repe    cmpsd
        pop     ds
        mov     si, msg_ivt
        jne     fail_call
        mov     si, start
        mov     di, code_copy
        mov     cx, code_end - start
        repe    cmpsb
        mov     si, msg_code
        jne     fail_call
        ret

; ---------------------------------------------------------------------------------------
; DOS's chain of memory control blocks, from the list of lists.

; Walks the chain: fails the run if it is damaged. Sets chain_top, the segment just past
; the last block.
walk_chain:
        push    es
        mov     ah, 0x52
        int     0x21
        mov     ax, [es:bx - 2]
        mov     cx, 1000
.block:
        mov     es, ax
        mov     dl, [es:0]
        mov     si, msg_chain
        cmp     dl, 'M'
        je      .ok
        cmp     dl, 'Z'
        jne     .bad
.ok:
        add     ax, [es:3]
        inc     ax
        cmp     dl, 'Z'
        je      .end
        loop    .block
.bad:
        pop     es
        jmp     fail_call
.end:
        mov     [chain_top], ax
        pop     es
        ret

; The chain with neighbouring free blocks merged (as DOS merges them) into merged:
; per block u16 segment, u16 paragraphs, u16 owner.
snapshot_merged:
        call    walk_chain
        push    es
        mov     ah, 0x52
        int     0x21
        mov     ax, [es:bx - 2]
        xor     di, di                  ; entries
.block:
        mov     es, ax
        mov     bx, [es:1]              ; owner
        mov     cx, [es:3]
        inc     ax                      ; the block's own segment
        or      bx, bx
        jnz     .new
        or      di, di
        jz      .new
        mov     si, di
        dec     si
        imul    si, si, 6
        cmp     word [merged + si + 4], 0
        jne     .new
        ; a free block after a free block: the first grows to the end of this one
        mov     dx, ax
        add     dx, cx
        sub     dx, [merged + si]
        mov     [merged + si + 2], dx
        jmp     .step
.new:
        mov     si, msg_chain_long
        cmp     di, MAX_CHAIN
        jae     .too_long
        mov     si, di
        imul    si, si, 6
        mov     [merged + si], ax
        mov     [merged + si + 2], cx
        mov     [merged + si + 4], bx
        inc     di
.step:
        cmp     byte [es:0], 'Z'
        je      .end
        add     ax, cx
        jmp     .block
.end:
        mov     [merged_count], di
        pop     es
        ret
.too_long:
        pop     es
        jmp     fail

snapshot_chain:
        call    snapshot_merged
        mov     si, merged
        mov     di, chain_before
        mov     cx, MAX_CHAIN * 3
        rep     movsw
        mov     ax, [merged_count]
        mov     [chain_before_count], ax
        call    count_owned_blocks
        inc     ax                      ; and the image block
        mov     [owned_expected], ax
        ret

; ---------------------------------------------------------------------------------------
; The end: the window and the ScratchBuffer to files, then closing and unloading.
write_window:
        mov     ax, 0xA000
        mov     es, ax
        mov     cx, 0x8000
        mov     bp, 2
        mov     dx, window_name
        jmp     write_memory_file

write_scratch:
        mov     word [call_slot], 4     ; GetScratchBuffer
        call    call_slot_plain
        mov     ax, [r_edx]
        or      ax, ax
        jz      .none
        mov     es, ax
        mov     cx, 0x4000
        mov     bp, 1
        mov     dx, scratch_name
        jmp     write_memory_file
.none:
        ret

; A call without arguments to the slot in call_slot, with the full checks.
call_slot_plain:
        mov     bx, [entry_table]
        mov     ax, [entry_table + 2]
        mov     [target + 2], ax
        mov     es, ax
        mov     ax, [call_slot]
        shl     ax, 1
        add     bx, ax
        mov     ax, [es:bx]
        mov     [target], ax
        push    cs
        pop     es
        mov     byte [arg_count], 0
        mov     byte [check_mask], CHK_FULL
        mov     word [record_line], 0
        call    far_call
        jmp     walk_chain

; After CloseGraphics and FreeBuffers the driver holds nothing but its image block, of the
; resident size; once that is freed, the chain is what it was before the image was loaded.
closing_checks:
        mov     word [call_slot], 1     ; CloseGraphics
        call    call_slot_plain
        mov     word [call_slot], 3     ; FreeBuffers
        call    call_slot_plain
        call    snapshot_merged
        ; Expected now: the blocks before loading, with the image block cut out of the
        ; free block that held it.
        mov     ax, [resident_expected]
        mov     si, msg_block_shrunk
        call    check_image_block
        mov     si, msg_driver_blocks
        call    count_owned_blocks      ; AX = blocks owned by this program's PSP
        cmp     ax, [owned_expected]
        jne     fail
        ; Unload.
        mov     es, [image_seg]
        mov     ah, 0x49
        int     0x21
        push    cs
        pop     es
        mov     si, msg_unload
        jc      fail
        mov     cx, [filler_count]      ; and the fillers of @largest-free
        mov     si, fillers
        jcxz    .compare
.filler:
        mov     es, [si]
        mov     ah, 0x49
        int     0x21
        add     si, 2
        loop    .filler
        push    cs
        pop     es
.compare:
        call    snapshot_merged
        mov     si, msg_chain_after
        mov     ax, [merged_count]
        cmp     ax, [chain_before_count]
        jne     fail
        mov     cx, ax
        imul    cx, cx, 3
        mov     si, merged
        mov     di, chain_before
        repe    cmpsw
        mov     si, msg_chain_after
        jne     fail
        ret

; AX = blocks in merged_* owned by this program.
count_owned_blocks:
        xor     ax, ax
        xor     cx, cx
        mov     bx, merged
.next:
        cmp     cx, [merged_count]
        jae     .done
        mov     dx, cs
        cmp     [bx + 4], dx
        jne     .skip
        inc     ax
.skip:
        add     bx, 6
        inc     cx
        jmp     .next
.done:
        ret

; ---------------------------------------------------------------------------------------
; Failures and lines.

; A broken check around a call: "FAIL record N line L slot S: what".
fail_call:
        push    cs
        pop     ds
        push    cs
        pop     es
        mov     ax, cs
        mov     ss, ax
        and     esp, 0x0000FFFF
        push    si
        mov     di, line
        mov     si, txt_fail_record
        call    put_text
        mov     ax, [record_index]
        call    put_hex4
        mov     si, txt_line
        call    put_text
        mov     ax, [record_line]
        call    put_hex4
        mov     si, txt_slot
        call    put_text
        mov     ax, [call_slot]
        call    put_hex2
        mov     al, ':'
        stosb
        call    put_space
        pop     si
        call    put_text
        call    put_log_line
        jmp     fail_exit

; Any other broken check: "FAIL what".
fail:
        push    cs
        pop     ds
        push    cs
        pop     es
        push    si
        mov     di, line
        mov     si, txt_fail
        call    put_text
        pop     si
        call    put_text
        call    put_log_line
fail_exit:
        mov     ax, 0x4C01
        int     0x21

; SI = zero-terminated text to LOG.TXT as a line.
log_text:
        push    cs
        pop     es
        mov     di, line
        call    put_text
        jmp     put_log_line

; "chain SSSS+PPPP/OOOO ...": DOS's blocks as they are now, neighbouring free blocks merged.
log_chain:
        call    snapshot_merged
        push    cs
        pop     es
        mov     di, line
        mov     si, txt_chain
        call    put_text
        xor     cx, cx
        mov     bx, merged
.block:
        cmp     cx, [merged_count]
        jae     .done
        cmp     di, line + 560
        jae     .done
        call    put_space
        mov     ax, [bx]
        call    put_hex4
        mov     al, '+'
        stosb
        mov     ax, [bx + 2]
        call    put_hex4
        mov     al, '/'
        stosb
        mov     ax, [bx + 4]
        call    put_hex4
        add     bx, 6
        inc     cx
        jmp     .block
.done:
        jmp     put_log_line

; "slots XXXX...": 52 digits, 1 for each slot the table called.
log_slots:
        mov     di, line
        mov     si, txt_slots
        call    put_text
        xor     cx, cx
.slot:
        mov     bx, cx
        shr     bx, 3
        mov     al, [slots_called + bx]
        mov     dl, cl
        and     dl, 7
        xchg    cl, dl
        shr     al, cl
        xchg    cl, dl
        and     al, 1
        add     al, '0'
        stosb
        inc     cx
        cmp     cx, ENTRY_COUNT
        jb      .slot
        jmp     put_log_line

put_log_line:
        mov     bx, [log_handle]
        jmp     put_line_to
put_result_line:
        mov     bx, [results_handle]
put_line_to:
        mov     al, 13
        stosb
        mov     al, 10
        stosb
        mov     cx, di
        sub     cx, line
        mov     dx, line
        jmp     write_handle

put_text:
        lodsb
        or      al, al
        jz      .done
        stosb
        jmp     put_text
.done:
        ret

put_space:
        mov     al, ' '
        stosb
        ret

put_hex4:
        push    ax
        mov     al, ah
        call    put_hex2
        pop     ax
put_hex2:
        push    ax
        shr     al, 4
        call    .digit
        pop     ax
.digit:
        and     al, 0x0F
        add     al, '0'
        cmp     al, '9'
        jbe     .store
        add     al, 'A' - '9' - 1
.store:
        stosb
        ret

; ---------------------------------------------------------------------------------------
; Constant text.
default_table   db "CALLS.TBL", 0
image_name      db "GM720.DRV", 0
log_name        db "LOG.TXT", 0
results_name    db "RESULTS.TXT", 0
window_name     db "WINDOW.BIN", 0
scratch_name    db "SCRATCH.BIN", 0
msg_dollar_shrink db "GMHOST: DOS would not shrink the program's block", 13, 10, "$"
msg_dollar_create db "GMHOST: cannot create an output file", 13, 10, "$"
txt_fail        db "FAIL ", 0
txt_fail_record db "FAIL record ", 0
txt_line        db " line ", 0
txt_slot        db " slot ", 0
txt_layout      db "layout ", 0
txt_slots       db "slots ", 0
txt_chain       db "chain", 0
msg_ok          db "OK", 0
msg_write       db "a file write came up short", 0
msg_alloc       db "DOS refused a block", 0
msg_table_open  db "cannot open the call table", 0
msg_table_size  db "the call table is larger than one segment", 0
msg_table_read  db "cannot read the call table", 0
msg_table_magic db "the call table is not a GMTB version 1 table", 0
msg_table_kind  db "unknown record in the call table", 0
msg_image_open  db "cannot open GM720.DRV", 0
msg_image_header db "GM720.DRV has no MZ header", 0
msg_image_size  db "GM720.DRV's load module is larger than one segment", 0
msg_image_relocs db "GM720.DRV's relocation table cannot be read", 0
msg_image_read  db "cannot read GM720.DRV's load module", 0
msg_init_a55a   db "DriverInit 0xA55A: AX, record and block as expected", 0
msg_init_a55b   db "DriverInit 0xA55B: AX, record and block as expected", 0
msg_init_0000   db "DriverInit 0x0000: AX, record and block as expected", 0
msg_resident    db "DriverInit: AX is not the resident size the header gives", 0
msg_interface   db "DriverInit: interfaceCode is not 13", 0
msg_entry_table db "DriverInit: entryTable is not image:0073", 0
msg_colorcount  db "DriverInit: colorCount is not 4", 0
msg_offset8     db "DriverInit 0x0000: offset 8 of the record was written", 0
msg_block_kept  db "DriverInit 0xA55A: the image block changed its size", 0
msg_block_shrunk db "the image block is not of the resident size", 0
msg_shrink      db "DOS would not shrink the image block to the resident size", 0
msg_largest     db "@largest-free cannot be arranged in this DOS", 0
msg_ss          db "SS changed", 0
msg_esp         db "ESP changed", 0
msg_ebx         db "EBX changed", 0
msg_ecx         db "ECX changed", 0
msg_esi         db "ESI changed", 0
msg_edi         db "EDI changed", 0
msg_ebp         db "EBP changed", 0
msg_ds          db "DS changed", 0
msg_fs          db "FS changed", 0
msg_gs          db "GS changed", 0
msg_if          db "interrupts left disabled", 0
msg_df          db "direction flag left set", 0
msg_ivt         db "the interrupt vector table changed", 0
msg_code        db "the host's code bytes changed", 0
msg_chain       db "DOS's chain of memory control blocks is damaged", 0
msg_chain_long  db "DOS's chain has too many blocks", 0
msg_driver_blocks db "after CloseGraphics and FreeBuffers the driver still holds a block", 0
msg_unload      db "DOS would not free the image block", 0
msg_chain_after db "after unloading, DOS's chain differs from the chain before loading", 0
code_end:
; What the host changes as it runs, after the bytes it checks.
seed            dd 0x6D720DB5

; ---------------------------------------------------------------------------------------
        section .bss
alignb 4
e_ebx           resd 1
e_ecx           resd 1
e_esi           resd 1
e_edi           resd 1
e_ebp           resd 1
e_esp           resd 1
e_esp_high      resd 1
r_eax           resd 1
r_edx           resd 1
r_ebx           resd 1
r_ecx           resd 1
r_esi           resd 1
r_edi           resd 1
r_ebp           resd 1
r_esp           resd 1
r_flags         resd 1
target          resd 1
e_ds            resw 1
e_fs            resw 1
e_gs            resw 1
e_es            resw 1
r_ds            resw 1
r_fs            resw 1
r_gs            resw 1
r_ss            resw 1
e_df            resb 1
check_mask      resb 1
arg_count       resb 1
item_count      resb 1
out_count       resb 1
wait_key        resb 1
have_name       resb 1
alignb 2
call_number     resw 1
call_slot       resw 1
record_index    resw 1
record_line     resw 1
record_count    resw 1
table_pos       resw 1
table_bytes     resw 1
table_seg       resw 1
host_seg        resw 1
host_paragraphs resw 1
image_seg       resw 1
image_handle    resw 1
image_paragraphs resw 1
resident_expected resw 1
load_bytes      resw 1
reloc_count     resw 1
log_handle      resw 1
results_handle  resw 1
chain_top       resw 1
merged_count    resw 1
chain_before_count resw 1
owned_expected resw 1
lf_wanted       resw 1
lf_index        resw 1
lf_size         resw 1
held_count      resw 1
held            resw MAX_CHAIN
filler_count    resw 1
fillers         resw 16
entry_table     resd 1
args            resw 16
outs            resw 2 * 16
slots_called    resb 8
mz_header       resb 0x1C
relocs          resd 16
table_name      resb 64
line            resb 600
merged          resw 3 * MAX_CHAIN
chain_before    resw 3 * MAX_CHAIN
ivt_copy        resd 256
code_copy       resb code_end - start
alignb 16
                resb 2048
stack_top:
program_end:
