; VGAMODE.COM: sets the VGA's 720 x 400 planar mode with the driver's register table, in the
; driver's order (over BIOS mode 12h: the sequencer held in reset round the clock's change,
; the CRT controller unprotected, the attribute controller's turn reset first, the palette back
; to the display after it, the four colours into the DAC, the planes cleared, the screen on),
; then draws bands of the four pixel values in planes 0 and 1 and waits for a key: byte x of
; row y holds value (x / 15 + y / 100) mod 4, so that the picture's width, height and colours
; all show. A key puts text mode 3 back and ends the program.
;   nasm -f bin -I DIR/ -o VGAMODE.COM vgamode.asm    (DIR holds vgamode.inc)
        cpu 386
        org 0x100

VGA_ATTRIBUTE   equ 0x3C0
VGA_MISC        equ 0x3C2
VGA_SEQUENCER   equ 0x3C4
VGA_DAC_WRITE   equ 0x3C8
VGA_DAC_DATA    equ 0x3C9
VGA_GRAPHICS    equ 0x3CE
VGA_CRTC        equ 0x3D4
VGA_STATUS1     equ 0x3DA
SCREEN_OFF      equ 0x20
PALETTE_ON      equ 0x20
ROW_BYTES       equ 90
ROWS            equ 400

; out index, then data, at an index port and the port after it: %1 port, %2 index, %3 value (al)
%macro indexed 2
        mov dx, %1
        mov ah, al
        mov al, %2
        out dx, al
        inc dx
        mov al, ah
        out dx, al
%endmacro

start:
        mov ax, 0x0012
        int 0x10

        ; The sequencer: held in reset while the clock changes, the screen off meanwhile.
        mov al, 0x01
        indexed VGA_SEQUENCER, 0
        mov dx, VGA_MISC
        mov al, mode_misc
        out dx, al
        mov al, [mode_sequencer + 1]
        or al, SCREEN_OFF
        indexed VGA_SEQUENCER, 1
        mov bl, 2
.sequencer:
        movzx si, bl
        mov al, [mode_sequencer + si]
        indexed VGA_SEQUENCER, bl
        inc bl
        cmp bl, mode_sequencer_count
        jb .sequencer
        mov al, [mode_sequencer]
        indexed VGA_SEQUENCER, 0

        ; The CRT controller: registers 0 to 7 unprotected, then all of them in order.
        mov al, [mode_crtc + 0x11]
        and al, 0x7F
        indexed VGA_CRTC, 0x11
        xor bl, bl
.crtc:
        movzx si, bl
        mov al, [mode_crtc + si]
        indexed VGA_CRTC, bl
        inc bl
        cmp bl, mode_crtc_count
        jb .crtc

        xor bl, bl
.graphics:
        movzx si, bl
        mov al, [mode_graphics + si]
        indexed VGA_GRAPHICS, bl
        inc bl
        cmp bl, mode_graphics_count
        jb .graphics

        ; The attribute controller takes an index first after a read of input status 1.
        mov dx, VGA_STATUS1
        in al, dx
        mov dx, VGA_ATTRIBUTE
        xor bx, bx
.attribute:
        mov al, bl
        out dx, al
        mov al, [mode_attribute + bx]
        out dx, al
        inc bx
        cmp bx, mode_attribute_count
        jb .attribute
        mov al, PALETTE_ON
        out dx, al

        mov dx, VGA_DAC_WRITE
        xor al, al
        out dx, al
        mov dx, VGA_DAC_DATA
        mov si, mode_dac
        mov cx, mode_dac_count
.dac:
        lodsb
        out dx, al
        loop .dac

        ; The table's write mode 0, all planes, every bit: zeros clear the four planes.
        mov ax, 0xA000
        mov es, ax
        xor di, di
        xor al, al
        mov cx, mode_plane_bytes
        cld
        rep stosb

        mov al, [mode_sequencer + 1]
        indexed VGA_SEQUENCER, 1

        ; The bands, plane 0 then plane 1.
        xor bl, bl
.plane:
        mov al, 1
        mov cl, bl
        shl al, cl
        indexed VGA_SEQUENCER, 2
        xor di, di
        mov word [rows_left], ROWS
        mov byte [row_band], 0
        mov byte [band_rows_left], 100
.row:
        xor ch, ch                      ; the column band
        mov cl, 15                      ; bytes left in it
        mov dx, ROW_BYTES
.byte:
        mov al, ch
        add al, [row_band]
        and al, 3
        xchg cl, bl
        shr al, cl
        xchg cl, bl
        and al, 1
        neg al                          ; 1 to 0xFF
        stosb
        dec cl
        jnz .same_column_band
        inc ch
        mov cl, 15
.same_column_band:
        dec dx
        jnz .byte
        dec byte [band_rows_left]
        jnz .same_row_band
        inc byte [row_band]
        mov byte [band_rows_left], 100
.same_row_band:
        dec word [rows_left]
        jnz .row
        inc bl
        cmp bl, 2
        jb .plane

        xor ah, ah
        int 0x16
        mov ax, 0x0003
        int 0x10
        mov ax, 0x4C00
        int 0x21

rows_left:      dw 0
row_band:       db 0
band_rows_left: db 0

%include "vgamode.inc"
