// The sound output: the demo's module played by libopenmpt inside the
// audio thread, silent until the sample frame that the page fixed when it
// started the song, so that the page knows what is heard at any moment.
import libopenmptFactory from './libopenmpt.worklet.js';
import { createSongPlayer } from './song_player.js';

class KitOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.player = null;
    this.startFrame = Infinity;
    this.port.onmessage = (message) => this.receive(message.data);
    libopenmptFactory().then((openmpt) => {
      this.player = createSongPlayer(openmpt);
      this.port.postMessage({ ready: true });
    }, (error) => this.port.postMessage({ failed: String(error) }));
  }

  receive(message) {
    if (message.play) {
      this.player.load(message.play);
      this.player.seek(message.order, message.row);
      this.startFrame = message.startFrame;
    } else if (message.stop) {
      this.player.free();
      this.startFrame = Infinity;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (this.player === null || currentFrame + left.length <= this.startFrame) return true;
    if (currentFrame < this.startFrame) {
      // The song starts inside this block: silence up to its frame.
      const lead = this.startFrame - currentFrame;
      this.player.renderFloat(left.subarray(lead), right.subarray(lead), sampleRate);
      return true;
    }
    this.player.renderFloat(left, right, sampleRate);
    return true;
  }
}

registerProcessor('kit-output', KitOutput);
