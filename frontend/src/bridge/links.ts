// Links that open in a new window (target "_blank") never navigate the page: an address the
// shell may open (http and https with a host, mailto and tel) goes to the system's default
// handler through the host; any other address goes nowhere.

import type { Transport } from './transport';

// The shell's rule for addresses it opens.
const SHELL_OPEN_RULE = /^((mailto:\w+)|(tel:\w+)|(https?:\/\/\w+)).+/;

export function mayOpenExternally(address: string): boolean {
  return SHELL_OPEN_RULE.test(address);
}

export function installLinkHandler(transport: Transport, doc: Document = document): () => void {
  const onClick = (event: MouseEvent) => {
    if (event.defaultPrevented) return;
    const anchor = event.target instanceof Element ? event.target.closest('a') : null;
    if (!anchor || anchor.target !== '_blank') return;
    event.preventDefault();
    const address = anchor.href;
    if (!mayOpenExternally(address) || !transport.host) return;
    transport.host('shell', 'open', { path: address }).catch((error) => {
      console.error(`opening ${address} failed`, error);
    });
  };
  doc.addEventListener('click', onClick);
  return () => doc.removeEventListener('click', onClick);
}
