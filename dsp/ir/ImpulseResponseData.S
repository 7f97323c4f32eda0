/* The plate response tables, embedded byte for byte from the files tools/irgen writes into the
   build folder (found through the assembler's include path). Each becomes a read-only data
   symbol, 16-byte aligned, with its size recorded. */

.macro RESPONSE_TABLE name, file
    .global \name
    .type \name, %object
    .balign 16
\name:
    .incbin "\file"
    .size \name, . - \name
.endm

    .section .rodata

    RESPONSE_TABLE Tail_44100_470ms_IR, "Tail_44100_470ms_IR.f32"
    RESPONSE_TABLE Tail_44100_1100ms_IR, "Tail_44100_1100ms_IR.f32"
    RESPONSE_TABLE Tail_44100_1800ms_IR, "Tail_44100_1800ms_IR.f32"
    RESPONSE_TABLE Tail_44100_2480ms_IR, "Tail_44100_2480ms_IR.f32"
    RESPONSE_TABLE Tail_44100_3150ms_IR, "Tail_44100_3150ms_IR.f32"
    RESPONSE_TABLE Tail_44100_3820ms_IR, "Tail_44100_3820ms_IR.f32"
    RESPONSE_TABLE Tail_44100_4500ms_IR, "Tail_44100_4500ms_IR.f32"
    RESPONSE_TABLE Tail_44100_5160ms_IR, "Tail_44100_5160ms_IR.f32"
    RESPONSE_TABLE Tail_44100_5830ms_IR, "Tail_44100_5830ms_IR.f32"
    RESPONSE_TABLE Tail_44100_6500ms_IR, "Tail_44100_6500ms_IR.f32"
    RESPONSE_TABLE Tail_48000_470ms_IR, "Tail_48000_470ms_IR.f32"
    RESPONSE_TABLE Tail_48000_1100ms_IR, "Tail_48000_1100ms_IR.f32"
    RESPONSE_TABLE Tail_48000_1800ms_IR, "Tail_48000_1800ms_IR.f32"
    RESPONSE_TABLE Tail_48000_2480ms_IR, "Tail_48000_2480ms_IR.f32"
    RESPONSE_TABLE Tail_48000_3150ms_IR, "Tail_48000_3150ms_IR.f32"
    RESPONSE_TABLE Tail_48000_3820ms_IR, "Tail_48000_3820ms_IR.f32"
    RESPONSE_TABLE Tail_48000_4500ms_IR, "Tail_48000_4500ms_IR.f32"
    RESPONSE_TABLE Tail_48000_5160ms_IR, "Tail_48000_5160ms_IR.f32"
    RESPONSE_TABLE Tail_48000_5830ms_IR, "Tail_48000_5830ms_IR.f32"
    RESPONSE_TABLE Tail_48000_6500ms_IR, "Tail_48000_6500ms_IR.f32"
    RESPONSE_TABLE ER_44100_IR, "ER_44100_IR.f32"
    RESPONSE_TABLE ER_48000_IR, "ER_48000_IR.f32"

/* The tables need no executable stack. */
    .section .note.GNU-stack,"",%progbits
