// SPI3 as slave with its transmit FIFO and the two DMA streams, and the
// controller's SPI master that clocks it.
#include "world/world.h"

namespace simw {

void Spi3Model::powerOn() { *this = Spi3Model(); }

// Only remembers the buffers; the streams take them over at the next arm().
void Spi3Model::configure(uint8_t* in, const uint8_t* out, uint16_t size) {
    in_ = in;
    out_ = out;
    size_ = size;
    configured_ = true;
}

// The buffer pointers and size survive, which is why restoreConfiguration() needs to set just the
// one flag.
void Spi3Model::rccReset() {
    configured_ = false;
    enabled_ = false;
    overrun_ = underrun_ = false;
    txFifo_.clear();
    underrunByte = 0;
}

void Spi3Model::restoreConfiguration() { configured_ = true; }

// Bytes still in the FIFO from an earlier transfer are kept and go out ahead of the new ones,
// unless rccReset() has emptied it in between.
void Spi3Model::arm(uint16_t txLength) {
    rx_ = T_DMA_STREAM{true, in_, nullptr, size_};
    tx_ = T_DMA_STREAM{true, nullptr, out_, txLength};
    overrun_ = underrun_ = false;
    enabled_ = true;
    // Preloading lets the first clocked byte find data. With txLength 20, 16 bytes enter the FIFO
    // here and 4 stay in the stream, so later changes to those 16 in memory no longer reach the
    // wire.
    refill();
}

uint16_t Spi3Model::disarm() {
    enabled_ = false;
    rx_.enabled = false;
    tx_.enabled = false;
    // The caller gets the bytes not received: with a size of 256 and 10 bytes clocked in, this is
    // 246.
    return rx_.remaining;
}

void Spi3Model::refill() {
    while (configured_ && tx_.enabled && tx_.remaining > 0 && txFifo_.size() < FIFO_DEPTH) {
        txFifo_.push_back(*tx_.source++);
        --tx_.remaining;
    }
}

uint8_t Spi3Model::exchange(uint8_t mosi) {
    if (!enabled_) {
        return 0xFF;  // disabled: MISO floats high
    }
    uint8_t miso;
    if (!txFifo_.empty()) {
        miso = txFifo_.front();
        txFifo_.pop_front();
    } else {
        // Both error flags stay set until the next arm() or a reset of the peripheral.
        underrun_ = true;
        miso = underrunByte;
    }
    if (configured_ && rx_.enabled && rx_.remaining > 0) {
        *rx_.memory++ = mosi;
        --rx_.remaining;
    } else {
        overrun_ = true;  // reception stops when the stream is done
    }
    refill();
    return miso;
}

// ---- master ------------------------------------------------------------------
void SpiMaster::reset() { *this = SpiMaster(); }

void SpiMaster::start() {
    running_ = true;
    scheduleNextPoll(world().now() + pollNs_);
}

// Pausing lets a running period finish and leaves a scheduled poll in the queue; beginPeriod()
// then drops it without scheduling another. Resuming therefore has to restart the chain, but not
// when a poll is still queued.
void SpiMaster::setPaused(bool paused) {
    paused_ = paused;
    if (!paused_ && running_ && !pollScheduled_) {
        scheduleNextPoll(world().now() + pollNs_);
    }
}

void SpiMaster::scheduleNextPoll(T_NS at) {
    if (paused_ || pollScheduled_) {
        return;
    }
    pollScheduled_ = true;
    world().events().schedule(at, [this] {
        // Cleared before the period starts, since endPeriod() could not schedule the following
        // poll otherwise.
        pollScheduled_ = false;
        beginPeriod();
    });
}

void SpiMaster::beginPeriod() {
    if (paused_) {
        return;
    }
    World& w = world();
    ++periods_;
    periodStart_ = w.now();
    phase_ = PHASE_HEADER;
    request_.clear();
    answer_.clear();
    answerIndex_ = 0;
    length_ = 0;
    current_ = T_FRAME_LOG{};
    current_.at = periodStart_;
    current_.sequence = 0xFF;
    const T_FRAME_FAULT fault = source_ != nullptr ? source_->beforeTransfer(w.now() / US) : FRAME_FAULT_NONE;
    w.setChipSelect(true);
    if (fault == FRAME_FAULT_CS_PULSE) {
        current_.fault = fault;
        w.events().schedule(w.now() + setupNs_, [this] { endPeriod(); });
        return;
    }
    w.events().schedule(w.now() + setupNs_, [this] { clockByte(); });
}

void SpiMaster::clockByte() {
    World& w = world();
    // The answer follows the request within the same chip-select period, so zeros go out while the
    // request is read and the slave's bytes are ignored during the answer.
    const uint8_t mosi = phase_ == PHASE_ANSWER ? answer_[answerIndex_] : 0x00;
    const uint8_t miso = w.spi().exchange(mosi);
    bool more = true;
    switch (phase_) {
    case PHASE_HEADER:
        request_.push_back(miso);
        // The top two bits must be 10 and the low six carry the sequence: 0x85 is a request with
        // sequence 5. A disabled slave reads as 0xFF and so ends the period after one byte.
        if ((miso & 0xC0) != 0x80) {
            more = false;  // nothing for us: a poll
        } else {
            phase_ = PHASE_LENGTH;
        }
        break;
    case PHASE_LENGTH:
        request_.push_back(miso);
        length_ = miso;
        phase_ = length_ == 0 ? PHASE_CHECK : PHASE_PAYLOAD;
        break;
    case PHASE_PAYLOAD:
        request_.push_back(miso);
        // Two more than the payload, for the header and length bytes: length 3 is complete at 5
        // bytes.
        if (request_.size() == static_cast<size_t>(length_) + 2) {
            phase_ = PHASE_CHECK;
        }
        break;
    case PHASE_CHECK: {
        request_.push_back(miso);
        uint8_t check = 0;
        // The check is the XOR of the payload alone, so header, length and the check byte itself
        // are left out. Payload 01 02 needs 03, and an empty payload needs 00.
        for (size_t i = 2; i < request_.size() - 1; ++i) {
            check ^= request_[i];
        }
        T_SPI_REQUEST request;
        request.sequence = static_cast<uint8_t>(request_[0] & 0x3F);
        request.length = length_;
        request.checkOk = check == miso;
        // Points into request_, which the next period clears, so a source must copy what it wants
        // to keep.
        request.payload = request_.data() + 2;
        current_.sequence = request.sequence;
        current_.checkOk = request.checkOk;
        T_SPI_ANSWER answer;
        if (source_ != nullptr) {
            source_->onRequest(request, answer);
        }
        current_.fault = answer.fault;
        if (!answer.present || answer.fault == FRAME_FAULT_NO_ANSWER) {
            more = false;
            break;
        }
        uint8_t header = static_cast<uint8_t>(0x80 | request.sequence);
        if (answer.fault == FRAME_FAULT_WRONG_SEQUENCE) {
            // The sequence wraps within six bits: after 63 comes 0, giving header 0x80.
            header = static_cast<uint8_t>(0x80 | ((request.sequence + 1) & 0x3F));
        } else if (answer.fault == FRAME_FAULT_HEADER_11) {
            header = static_cast<uint8_t>(0xC0 | request.sequence);
        }
        answer_.push_back(header);
        answer_.push_back(answer.length);
        uint8_t answerCheck = 0;
        for (unsigned i = 0; i < answer.length; ++i) {
            answer_.push_back(answer.payload[i]);
            answerCheck ^= answer.payload[i];
        }
        answer_.push_back(answer.fault == FRAME_FAULT_BAD_CHECK ? static_cast<uint8_t>(~answerCheck) : answerCheck);
        if (answer.fault == FRAME_FAULT_TRUNCATED && answer_.size() > 2) {
            // Drops the check byte and the last payload byte; an empty answer loses check and
            // length and keeps only its header.
            answer_.resize(answer_.size() - 2);
        } else if (answer.fault == FRAME_FAULT_TRAILING_BYTES) {
            answer_.push_back(0x00);
            answer_.push_back(0x00);
        } else if (answer.fault == FRAME_FAULT_BEYOND_250) {
            // Pads until request and answer together reach 260 bytes: a 10-byte request and a
            // 5-byte answer get 245 zeros.
            while (request_.size() + answer_.size() < 260) {
                answer_.push_back(0x00);
            }
        }
        phase_ = PHASE_ANSWER;
        answerIndex_ = 0;
        break;
    }
    case PHASE_ANSWER:
        ++answerIndex_;
        if (answerIndex_ >= answer_.size()) {
            more = false;
        }
        break;
    }
    if (more) {
        w.events().schedule(w.now() + byteNs_, [this] { clockByte(); });
    } else {
        w.events().schedule(w.now() + byteNs_ / 2, [this] { endPeriod(); });
    }
}

void SpiMaster::endPeriod() {
    World& w = world();
    w.setChipSelect(false);
    // Plain polls and chip-select pulses never reach two request bytes, so they count in periods()
    // but leave no log entry.
    if (request_.size() >= 2 && (request_[0] & 0xC0) == 0x80) {
        current_.request = request_;
        current_.answer = answer_;
        frames_.push_back(current_);
        if (frames_.size() > 20000) {
            frames_.erase(frames_.begin(), frames_.begin() + 10000);
        }
    }
    // Polls are spaced from start to start, not from the end of the last one. With a 5 ms
    // interval, a 2 ms period is followed by a 3 ms gap; one that ran 5.2 ms is followed after 10
    // us.
    T_NS next = periodStart_ + pollNs_;
    if (next < w.now() + 10 * US) {
        next = w.now() + 10 * US;
    }
    scheduleNextPoll(next);
}

}  // namespace simw
