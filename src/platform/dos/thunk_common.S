/* The way in and out of the image, shared by every entry thunk.
 *
 * A slot's thunk loads AX with its slot (or the DriverInit mark) and DX with the bytes its
 * far return removes, then jumps here. The host's registers are kept in the image, not on
 * the host's stack, so the driver writes nothing of the host's but the cells an entry is
 * defined to write. The compiled core wants CS = DS = ES = SS, the direction flag clear and
 * a clean upper half of ESP (it addresses through ESP); GS holds the video window.
 */
    .code16
    .section .text.thunks, "ax"
    .globl gm720_thunk_common
gm720_thunk_common:
    movw %ds, %cs:host_ds
    movw %es, %cs:host_es
    movw %fs, %cs:host_fs
    movw %gs, %cs:host_gs
    movl %ebx, %cs:host_ebx
    movl %ecx, %cs:host_ecx
    movl %esi, %cs:host_esi
    movl %edi, %cs:host_edi
    movl %ebp, %cs:host_ebp
    movl %esp, %cs:host_esp
    movw %ss, %cs:host_ss

    /* The tail that removes DX bytes: return_tails + 3 * (DX / 2). */
    movw %dx, %cx
    shrw $1, %cx
    movw %cx, %bx
    addw %dx, %bx
    addw $return_tails, %bx
    movw %bx, %cs:return_tail

    /* The argument words lie above the far return address; SI wraps as the host's SP does. */
    movw %sp, %si
    addw $4, %si
    movw %ss, %bx
    movw %bx, %ds
    movw %cs, %bx
    movw %bx, %es
    movw $arg_words, %di
    cld
    rep movsw %ds:(%si), %es:(%di)

    movw %bx, %ds
    movw %bx, %ss
    movl $gm720_stack_top, %esp     /* right after SS: no interrupt between the two */
    movw $gm720_video_segment, %bx   /* the header's copy of the window's segment */
    movw %bx, %gs

    movzwl %ax, %eax                /* the slot and the words, in EAX and EDX (regparm) */
    movl $arg_words, %edx
    calll gm720_enter_core

    movl %eax, %edx                 /* AL, AX or DX:AX, whichever the entry returns */
    shrl $16, %edx
    lss %cs:host_esp, %esp
    movl %cs:host_ebx, %ebx
    movl %cs:host_ecx, %ecx
    movl %cs:host_esi, %esi
    movl %cs:host_edi, %edi
    movl %cs:host_ebp, %ebp
    movw %cs:host_gs, %gs
    movw %cs:host_fs, %fs
    movw %cs:host_es, %es
    movw %cs:host_ds, %ds
    jmpw *%cs:return_tail

/* lretw $n for n = 0, 2, ..., 18, three bytes each. */
return_tails:
    .irp n, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18
    .byte 0xCA
    .word \n
    .endr

    .section .bss.thunks, "aw", @nobits
    .balign 4
host_esp:   .long 0     /* with host_ss after it, as LSS reads them */
host_ss:    .word 0
host_ds:    .word 0
host_es:    .word 0
host_fs:    .word 0
host_gs:    .word 0
return_tail: .word 0
    .balign 4
host_ebx:   .long 0
host_ecx:   .long 0
host_esi:   .long 0
host_edi:   .long 0
host_ebp:   .long 0
arg_words:  .space 18

    /* Not in the file: the linker script puts it after the load image, in the memory the
     * header's extra paragraphs and the resident size count. */
    .section .stack, "aw", @nobits
    .balign 16
    .globl gm720_stack_bottom, gm720_stack_top
gm720_stack_bottom:
    .space 0x0C00   /* the deepest nesting seen takes about 540 bytes; the rest is for the
                       hardware interrupt handlers that run on this stack */
gm720_stack_top:

    .section .note.GNU-stack, "", @progbits
