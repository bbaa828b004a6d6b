#pragma once
// Interrupt vectors of the board build (thin shims over shared bodies).
extern "C" {
void EXTI0_IRQHandler();
void TIM7_IRQHandler();
void DMA2_Stream3_IRQHandler();
void IPCC_RX1_IRQHandler();
void IPCC_TX1_IRQHandler();
void HAL_RCC_WAKEUP_IRQHandler();
}
