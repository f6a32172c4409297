/*
 * A probe service for the stub tests: saves r10 (which the stub sets to
 * (table << 16) | slot) and rax (the vector-register count of a variadic
 * call), then tail-jumps to the C++ half with every argument untouched.
 */
        .text
        .globl  vektest_probe_entry
        .type   vektest_probe_entry, @function
        .p2align 4
vektest_probe_entry:
        movq    %r10, vektest_probe_r10(%rip)
        movq    %rax, vektest_probe_rax(%rip)
        jmp     vektest_probe_body
        .size   vektest_probe_entry, . - vektest_probe_entry

        .data
        .globl  vektest_probe_r10
        .globl  vektest_probe_rax
        .p2align 3
vektest_probe_r10:      .quad 0
vektest_probe_rax:      .quad 0

        .section .note.GNU-stack,"",@progbits
