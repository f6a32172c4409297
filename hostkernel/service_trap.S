/*
 * Every service slot that the stand-in does not fill points here.  The stub
 * left (table << 16) | slot in r10; hand it to hk_service_missing, which
 * names the service and stops.
 */
        .text
        .globl  hk_service_trap
        .type   hk_service_trap, @function
        .p2align 4
hk_service_trap:
        andq    $-16, %rsp
        movl    %r10d, %edi
        call    hk_service_missing
        ud2
        .size   hk_service_trap, . - hk_service_trap

        .section .note.GNU-stack,"",@progbits
