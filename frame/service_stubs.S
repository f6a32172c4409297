/*
 * Host service stubs, one per entry of host/services.def.
 *
 * A stub sets its table's flag byte, hands (table << 16) | slot to the
 * service out of band in r10, and tail-jumps to the service's entry.  Only
 * r10 and r11 are touched: argument registers, xmm registers, the stack and
 * rax (the vector-register count of a variadic call) reach the service as
 * the caller left them, and the service returns straight to the caller.
 */
        .text

#define VEK_SERVICE(table, slot, name)                          \
        .globl name;                                            \
        .hidden name;                                           \
        .type name, @function;                                  \
        .p2align 4;                                             \
name:                                                           \
        movq    vek_host_vector(%rip), %r11;                    \
        movq    8(%r11), %r11;          /* word 1: flag bytes */\
        movb    $1, table(%r11);                                \
        movq    vek_host_vector(%rip), %r11;                    \
        movq    (%r11), %r11;           /* word 0: tables */    \
        movq    8*table(%r11), %r11;                            \
        movl    $(((table) << 16) | (slot)), %r10d;             \
        jmp     *8*slot(%r11);                                  \
        .size name, . - name;

#include "host/services.def"

        .section .note.GNU-stack,"",@progbits
